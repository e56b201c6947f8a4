#include "SmtpTestServer.h"
#include "output/MailPassword.h"
#include "output/SmtpSender.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// Sending a quote with a 1 MB attachment to a mail server on 127.0.0.1, end to end: the message
// is built, encoded, sent and accepted, and the connection log written.
namespace {

void SendQuote1MB(benchmark::State& state, bool startTls) {
    QTemporaryDir folder;
    std::unique_ptr<TestCertificates> certificates;
    SmtpTestServer::Options options;
    options.discard = true;
    if (startTls) {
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
    if (server.port() == 0) {
        state.SkipWithError("the mail server did not start");
        return;
    }

    const QString attachment = folder.filePath(QStringLiteral("Quote1234.doc"));
    {
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(1234).fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                         bytes.size() / 4);
        QFile file(attachment);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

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

    for (auto _ : state) {
        SmtpSender sender(settings, password);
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

BENCHMARK_CAPTURE(SendQuote1MB, plain, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SendQuote1MB, starttls, true)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
