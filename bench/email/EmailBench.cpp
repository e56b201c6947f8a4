/*
 * Times one e-mail with a 1 MiB attachment sent to a local SMTP test server, either plain or
 * upgraded with STARTTLS. SendQuote1MB starts the server, making test certificates first when
 * STARTTLS is asked for, and writes the attachment. It then loops either SendWithCurl or a fresh
 * SmtpSender per message. The four registrations cover each pairing of transport and sender, timed
 * in real time because the work crosses the connection to the server rather than staying on this
 * thread's CPU.
 */
#include "SmtpTestServer.h"
#include "mailtransport/MailPassword.h"
#include "mailtransport/SmtpSender.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <memory>

// Sending a quote with a 1 MB attachment to a mail server on 127.0.0.1, end to end: the message
// is built, encoded, sent and accepted, and the connection log written (ours); the same message
// sent with plain libcurl calls to the same server (baseline).
namespace {

// The same message as a bare libcurl transfer: text and base64 attachment, no log.
bool SendWithCurl(quint16 port, const QString& attachment, const QString& caFile) {
    CURL* c = curl_easy_init();
    if (!c)
        return false;
    const QByteArray url = "smtp://127.0.0.1:" + QByteArray::number(port);
    // This list is the envelope recipient given to RCPT, separate from the To header added below.
    curl_slist* recipients = curl_slist_append(nullptr, "<jo@client.test>");
    curl_slist* headers = nullptr;
    // With CURLOPT_MIMEPOST set, libcurl sends these lines as the message headers above the MIME
    // body.
    for (const char* header : {"From: Smith Panels <quotes@smithpanels.test>", "To: jo@client.test",
                               "Subject: Smith Panels: Quote1234.doc"})
        headers = curl_slist_append(headers, header);
    curl_mime* mime = curl_mime_init(c);
    curl_mimepart* text = curl_mime_addpart(mime);
    curl_mime_data(text,
                   "Quote1234: attached in Word for Windows 2.0 format\r\nClient: Jo Bloggs\r\n"
                   "Vehicle: ABC123",
                   CURL_ZERO_TERMINATED);
    curl_mime_type(text, "text/plain; charset=UTF-8");
    // libcurl encodes each part while sending, so the quoted-printable and base64 work is inside
    // the timed transfer.
    curl_mime_encoder(text, "quoted-printable");
    curl_mimepart* file = curl_mime_addpart(mime);
    // This call only names the file; libcurl reads it during curl_easy_perform, so the read is
    // timed in each iteration.
    curl_mime_filedata(file, QFile::encodeName(attachment).constData());
    curl_mime_type(file, "application/msword");
    curl_mime_encoder(file, "base64");
    const QByteArray ca = QFile::encodeName(caFile);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, "<quotes@smithpanels.test>");
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
    // An empty caFile means a plain run. Otherwise the transfer requires TLS, so the STARTTLS
    // upgrade must succeed, and the test CA file is the one checked against.
    if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    }
    const CURLcode code = curl_easy_perform(c);
    // Everything allocated above is freed whatever the result, before the success code is
    // returned.
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(c);
    return code == CURLE_OK;
}

void SendQuote1MB(benchmark::State& state, bool startTls, bool plainCurl) {
    QTemporaryDir folder;
    std::unique_ptr<TestCertificates> certificates;
    SmtpTestServer::Options options;
    options.discard = true;
    if (startTls) {
        // Certificates exist only for STARTTLS runs; a null pointer later tells both send paths to
        // pass no CA file.
        certificates = std::make_unique<TestCertificates>();
        if (!certificates->ok()) {
            state.SkipWithError("openssl could not make certificates");
            return;
        }
        options.mode = SmtpTestServer::Mode::StartTls;
        options.certificate = certificates->serverCertificate();
        options.key = certificates->serverKey();
    }
    SmtpTestServer server(options);
    // A port of 0 means the server did not start, as the skip message says.
    if (server.port() == 0) {
        state.SkipWithError("the mail server did not start");
        return;
    }

    const QString attachment = folder.filePath(QStringLiteral("Quote1234.doc"));
    {
        // 1,048,576 bytes are filled as 262,144 32-bit words from a generator seeded with 1234, so
        // the attachment has the same random content every run; the inner scope closes the file
        // before any send.
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(1234).fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                         bytes.size() / 4);
        QFile file(attachment);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // These settings match the curl run: same server and port, TLS only for STARTTLS, no
    // authentication.
    MailSettings settings;
    settings.Protocol = QStringLiteral("SMTP");
    settings.UserName = QStringLiteral("workshop");
    settings.EmailAddress = QStringLiteral("quotes@smithpanels.test");
    settings.DisplayName = QStringLiteral("Smith Panels");
    settings.ServerName = QStringLiteral("127.0.0.1");
    settings.PortNumber = QString::number(server.port());
    settings.UseTLS = startTls;
    settings.AuthenticationMode = QStringLiteral("NONE");
    MailPassword password;

    MailMessage message;
    message.To = {QStringLiteral("jo@client.test")};
    message.Subject = QStringLiteral("Smith Panels: Quote1234.doc");
    message.Message = QStringLiteral("Quote1234: attached in Word for Windows 2.0 format\r\n"
                                     "Client: Jo Bloggs\r\nVehicle: ABC123");
    message.Attachments = {attachment};

    if (plainCurl) {
        // The first failure marks the run with SkipWithError, and the break ends it.
        for (auto _ : state)
            if (!SendWithCurl(server.port(), attachment,
                              certificates ? certificates->caFile() : QString())) {
                state.SkipWithError("libcurl could not send the message");
                break;
            }
        // Throughput counts only the attachment: for example, 30 iterations report 31,457,280
        // bytes.
        state.SetBytesProcessed(state.iterations() * 1024 * 1024);
        return;
    }
    for (auto _ : state) {
        // A new sender is built for each message, so each iteration includes the sender's setup.
        SmtpSender sender(settings, password);
        // The connection log is written into the temporary folder, and writing it is part of the
        // timed send.
        sender.setConnectionLogPath(folder.filePath(SmtpSender::kConnectionLogName));
        if (certificates)
            sender.setExtraCaFile(certificates->caFile());
        const SmtpResult result = sender.send(message);
        if (!result.sent()) {
            state.SkipWithError(result.errorLog.toUtf8().constData());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}

} // namespace

BENCHMARK_CAPTURE(SendQuote1MB, baseline, false, true)
    ->Name("SendQuote1MB/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SendQuote1MB, ours, false, false)
    ->Name("SendQuote1MB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SendQuote1MB, baseline, true, true)
    ->Name("SendQuote1MBStartTls/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SendQuote1MB, ours, true, false)
    ->Name("SendQuote1MBStartTls/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    // Forces offscreen in every case, overriding any platform already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Returns 1 if any argument was not consumed by the benchmark library.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
