"""A mail server on 127.0.0.1 for the e-mail tests.

Listens on a free port and prints "PORT <n>" once it accepts connections. Each message it
accepts is written to the mail folder as <n>.eml (the content as received), <n>.att<i> (each
attachment, decoded) and <n>.json (the envelope and the decoded headers, body and attachment
names), the .json last.
Stops when its standard input closes or after --lifetime seconds.

--behaviour picks a misbehaving server instead: "trickle" greets with a continuation line every
0.2 s and never finishes; "drop-after-data" takes a whole message, writes <n>.dropped and closes
the connection without answering the final ".".
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Handler:
    def __init__(self, folder, refuse, discard):
        self.folder = folder
        self.discard = discard
        self.refuse = refuse
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refuse:
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.discard:
            return "250 Message accepted"
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        content = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(content)
        message = email.message_from_bytes(content, policy=email.policy.default)
        body = message.get_body(preferencelist=("plain",))
        attachments = []
        for i, part in enumerate(message.iter_attachments()):
            with open("%s.att%d" % (base, i), "wb") as f:
                f.write(part.get_payload(decode=True))
            attachments.append(part.get_filename())
        summary = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(message["from"]),
            "to": str(message["to"] or ""),
            "cc": str(message["cc"] or ""),
            "subject": str(message["subject"]),
            "date": str(message["date"] or ""),
            "body": body.get_content() if body is not None else None,
            "attachments": attachments,
        }
        with open(base + ".json.part", "w") as f:
            json.dump(summary, f)
        os.replace(base + ".json.part", base + ".json")
        return "250 Message accepted"


class Trickle(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport
        self.task = asyncio.get_running_loop().create_task(self.trickle())

    async def trickle(self):
        while not self.transport.is_closing():
            self.transport.write(b"220-still starting up\r\n")
            await asyncio.sleep(0.2)

    def connection_lost(self, exc):
        self.task.cancel()


class DropAfterData(asyncio.Protocol):
    def __init__(self, folder, counter):
        self.folder = folder
        self.counter = counter
        self.buffer = b""
        self.in_data = False

    def connection_made(self, transport):
        self.transport = transport
        transport.write(b"220 localhost ESMTP\r\n")

    def data_received(self, data):
        self.buffer += data
        while True:
            if self.in_data:
                end = self.buffer.find(b"\r\n.\r\n")
                if end < 0:
                    return
                self.counter[0] += 1
                with open(os.path.join(self.folder, "%d.dropped" % self.counter[0]), "wb") as f:
                    f.write(self.buffer[:end])
                self.transport.close()
                return
            line_end = self.buffer.find(b"\r\n")
            if line_end < 0:
                return
            line = self.buffer[:line_end].upper()
            self.buffer = self.buffer[line_end + 2:]
            if line.startswith(b"EHLO"):
                self.transport.write(b"250-localhost\r\n250 8BITMIME\r\n")
            elif line.startswith(b"DATA"):
                self.in_data = True
                self.transport.write(b"354 End data with <CR><LF>.<CR><LF>\r\n")
            elif line.startswith(b"QUIT"):
                self.transport.write(b"221 Bye\r\n")
                self.transport.close()
                return
            else:
                self.transport.write(b"250 OK\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--mode", choices=["plain", "starttls", "implicit"], default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--discard", action="store_true", help="accept messages, keep nothing")
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("--behaviour", choices=["trickle", "drop-after-data"])
    args = parser.parse_args()

    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    handler = Handler(args.folder, set(args.refuse), args.discard)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (args.user is not None and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False)

    counter = [0]

    def factory():
        if args.behaviour == "trickle":
            return Trickle()
        if args.behaviour == "drop-after-data":
            return DropAfterData(args.folder, counter)
        options = {"hostname": "localhost", "data_size_limit": 0}
        if args.mode == "starttls":
            options.update(tls_context=context, require_starttls=True)
        if args.user is not None:
            options.update(authenticator=authenticate, auth_required=True,
                           auth_require_tls=False, auth_exclude_mechanism=["PLAIN"])
        return SMTP(handler, **options)

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(
            factory, "127.0.0.1", 0, ssl=context if args.mode == "implicit" else None)
        print("PORT", server.sockets[0].getsockname()[1], flush=True)
        stdin_closed = loop.create_future()
        loop.add_reader(sys.stdin.fileno(),
                        lambda: stdin_closed.done() or (sys.stdin.buffer.read1(4096) == b""
                                                         and stdin_closed.set_result(None)))
        try:
            await asyncio.wait_for(stdin_closed, args.lifetime)
        except asyncio.TimeoutError:
            pass
        server.close()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
