/*
 * Times EmailCrystalReport sending quote 1 with a 1 MiB photo to a local SMTP test server, through
 * the same calls the program makes. PrepareFolder writes the report templates, a quote database
 * with one client, one vehicle and a 20-line quote, and a configuration pointing at the server's
 * port. EmailQuote1MB then installs AcceptingPrompter and answers each frmEmailDetails dialog from
 * a callback. An iteration counts as sent only when the prompter's last message is the success
 * text.
 */
#include "ModalDialogHelper.h"
#include "SmtpTestServer.h"
#include "core/ProgramFolder.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "mail/EmailCrystalReport.h"
#include "mail/frmEmailDetails.h"
#include "mailtransport/MailPassword.h"
#include "report/ReportTemplates.h"
#include "shell/ConfigDatabase.h"
#include "ui/Prompter.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

// A quote e-mailed end to end through the program's own path: the quote exported by its template
// to a text file, the e-mail details accepted, the export and a 1 MB linked photograph sent to a
// mail server on 127.0.0.1, and the export file removed.
namespace {

// Answers every message with its first button.
class AcceptingPrompter : public Prompter {
public:
    // Records the text so the benchmark can check the final outcome, and answers OK when the
    // buttons are MsgButtons::OK, Yes otherwise.
    MsgAnswer message(const MessageRequest& request) override {
        last = request.text;
        return request.buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Yes;
    }
    // Typed input is always cancelled, file and folder choosers return empty names and no document
    // is opened, so none of these shows anything or waits.
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
    QString last;
};

// Returns false at the first file, database or configuration step that fails; the error text is
// discarded.
bool PrepareFolder(const QString& folder, int port) {
    QString error;
    for (const ProgramFolder::DeliveredFile& file : ReportTemplates::DeliveredFiles())
        if (!file.create(folder + QStringLiteral("/") + file.name, &error))
            return false;
    const QString quotes = folder + QStringLiteral("/TAVRIN2.MDB");
    if (!CreateDeliveredTavrinDatabase(quotes, &error))
        return false;
    Database db = Database::Open(quotes);
    // The Vehicle and Quote rows below refer to these rows by the literal ID 1, so they must be
    // the first rows of their tables.
    db.Execute(QStringLiteral("INSERT INTO Client (ContactFirstName, ContactLastName) VALUES "
                              "('Jane', 'Citizen')"));
    db.Execute(QStringLiteral("INSERT INTO VehicleType (Make, Model, [Year], Body) VALUES "
                              "('Toyota', 'Corolla', '2015', 'Sedan')"));
    db.Execute(QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate) VALUES "
                              "(1, 1, 'ABC123')"));
    db.Execute(QStringLiteral("INSERT INTO Quote (VehicleID, Status, Revision) VALUES (1, 0, 0)"));
    // Twenty lines with IDs 1 to 20 and Revision 0, each one unit at a charge of 100 with no
    // markup or freight.
    for (int i = 1; i <= 20; ++i)
        db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, "
                                  "Revision, Name, Units, AdjustedCharge, Markup, Freight) "
                                  "VALUES (?, 1, 0, 0, ?, 1, 100, 0, 0)"),
                   {i, QStringLiteral("Part %1").arg(i)});
    db.Close();
    Database config = Database::Create(folder + QStringLiteral("/CONFIG.MDB"));
    if (!UpdateConfigTable(config))
        return false;
    // Points the e-mail settings at the test server on the chosen port, with no SSL or TLS and no
    // authentication; the port is bound as text.
    config.Execute(
        QStringLiteral("UPDATE Config SET Organisation = 'Smith Panels', "
                       "EmailServiceType = 2, QuoteExportFormat = 2, Protocol = 'SMTP', "
                       "UserName = 'workshop', EmailAddress = 'quotes@smithpanels.test', "
                       "DisplayName = 'Smith Panels', ServerName = '127.0.0.1', "
                       "PortNumber = ?, UseSSL = False, UseTLS = False, "
                       "AuthenticationMode = 'NONE'"),
        {QString::number(port)});
    config.Close();
    return true;
}

void EmailQuote1MB(benchmark::State& state) {
    QTemporaryDir folder;
    SmtpTestServer::Options options;
    options.discard = true;
    SmtpTestServer server(options);
    // Either failure skips the run before any timing starts.
    if (server.port() == 0 || !PrepareFolder(folder.path(), server.port())) {
        state.SkipWithError("the mail server or the program folder could not be prepared");
        return;
    }
    const QString photo = folder.filePath(QStringLiteral("front bumper.jpg"));
    {
        // Same seeded 1 MiB content as the attachment in the plain send benchmark; the inner scope
        // closes the file before the loop.
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(1234).fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                         bytes.size() / 4);
        QFile file(photo);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    AcceptingPrompter prompter;
    // Installed globally here and also set on the session below; it is removed again after the
    // loop.
    Prompter::install(&prompter);
    MailPassword password;
    QString typed = QStringLiteral("unused");
    // A password is set even though the configuration asks for no authentication.
    password.set(typed);
    MailSession session;
    session.QuoteDB = std::make_shared<Database>(Database::Open(folder.filePath("TAVRIN2.MDB")));
    session.ConfigDB = std::make_shared<Database>(Database::Open(folder.filePath("CONFIG.MDB")));
    session.QuoteDBName = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
    session.ConfigDBName = folder.filePath(QStringLiteral("CONFIG.MDB"));
    session.ProgramFolder = folder.path();
    session.prompter = &prompter;
    session.Password = &password;
    // Passed as request.CallingForm in every iteration.
    QWidget caller;

    for (auto _ : state) {
        // Registered before each send: frmEmailDetails is shown inside EmailCrystalReport, and the
        // callback adds the recipient and clicks OK so that the call can go on.
        ModalDialogHelper::onNextShown<frmEmailDetails>([](frmEmailDetails* details) {
            details->findChild<QListWidget*>(QStringLiteral("lstTo"))->addItem("jo@client.test");
            details->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        EmailReportRequest request;
        request.CallingForm = &caller;
        request.ReportFileName = folder.filePath(QStringLiteral("QUOTEFMT2.RPT"));
        // Selects quote 1 at revision 0, the quote and lines that PrepareFolder inserted.
        request.SelectionFormula =
            QStringLiteral("{Quote.QuoteID}= 1 AND {QuoteDetail.Revision}= 0");
        request.ReportKind = QStringLiteral("Quote");
        request.Attachments = photo;
        request.DataFiles = StandardDataFiles(QStringLiteral("QUOTEFMT2.RPT"), session.QuoteDBName,
                                              session.ConfigDBName);
        // Quote number, client name and plate as PrepareFolder stored them.
        request.Quote = {QStringLiteral("1"), QStringLiteral("Jane Citizen"),
                         QStringLiteral("ABC123")};
        EmailCrystalReport(session, request);
        // Success is recognised only by this exact message; any other last message becomes the
        // skip reason.
        if (prompter.last != QStringLiteral("Email sent successfully.")) {
            state.SkipWithError(prompter.last.toUtf8().constData());
            break;
        }
    }
    Prompter::install(nullptr);
    // Counts only the 1 MiB photo per iteration, not the exported quote.
    state.SetBytesProcessed(state.iterations() * 1024 * 1024);
}

} // namespace

// Real time is used, since the send crosses to the mail server.
BENCHMARK(EmailQuote1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
