/*
 * Drives the quote editor's job workflow commands (job card, invoice, status reset and the
 * Payments window) the way a user would, then checks the prompts shown, the Quote and Payment rows
 * written and the labels of the quote window. Each test queues the prompter's answers and installs
 * a one-shot hook with ModalDialogHelper::onNextShown before the click that opens a modal dialog,
 * because the click only returns once that dialog closes. The fixture attaches the commands with a
 * context lambda that reads emailReport and showOptionsTab at call time, so a test may replace
 * them after SetUp. Prompts are checked in the order they were asked, and that order matches the
 * order of the queued answers.
 */
#include "FindControl.h"
#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "ReportTemplateFolder.h"
#include "UserInput.h"
#include "core/InternalError.h"
#include "core/ProgramFolder.h"
#include "core/QuoteCodes.h"
#include "quote/BusinessDetails.h"
#include "quote/QuotePayments.h"
#include "quoteeditor/JobWorkflowCommands.h"
#include "quoteeditor/frmInvoice.h"
#include "quoteeditor/frmPayment.h"
#include "quoteeditor/frmPayments.h"
#include "ui/frmPdfViewer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

namespace {

// The values index frmInvoice::optGroupPrint, so their order has to match the order of the
// dialog's output radio buttons.
enum Destination { Printer = 0, Screen = 1, Email = 2, StatusOnly = 3 };

// One recorded emailReport call. dialogEnabled records whether the calling form was enabled at the
// moment of the call, which shows whether the form was blocked while sending.
struct EmailCall {
    bool dialogEnabled = true;
    QString reportFileName;
    QString selection;
    QString kind;
    QList<DataFileRange> dataFiles;
};

// Fixture for the workflow tests. prompter, emailReport and showOptionsTab are the seams the tests
// script, and the inherited members supply the editor, the databases, the temporary folder and the
// error reporter.
class JobWorkflowTest : public QuoteEditorTest {
protected:
    // Report templates must be seeded before any command prints. The ABN is set here so that
    // invoices print as tax invoices without the warning unless a test clears it.
    void SetUp() override {
        QuoteEditorTest::SetUp();
        ASSERT_TRUE(SeedReportTemplates(folder.path()));
        app.ConfigDBName = folder.filePath(QStringLiteral("CONFIG.MDB"));
        setConfigField(QStringLiteral("ABN"), QStringLiteral("12 345 678 901"));
        // The lambda captures this and builds the context on every use, so a later assignment to
        // emailReport (even nullptr) or showOptionsTab reaches commands that were attached here.
        AttachJobWorkflowCommands(*editor, [this] {
            return JobWorkflowContext{app.TavrinDB,     app.ConfigDB, app.TavrinDBName,
                                      app.ConfigDBName, emailReport,  showOptionsTab};
        });
    }

    // Opens the quote in the editor and runs the dialog of the command on it: `steps` act on the
    // dialog as a user does, then Close is clicked.
    void runDialog(const char* command, std::function<void(frmInvoice*)> steps) {
        // The dialog is modal, so trigger() returns only after the hook has run and Close has
        // ended the dialog. shown tells whether the expected dialog appeared at all.
        bool shown = false;
        ModalDialogHelper::onNextShown<frmInvoice>([&shown, steps](frmInvoice* d) {
            shown = true;
            steps(d);
            // Clicking Close after the steps ends the modal loop. Without it, trigger() would not
            // return.
            QTest::mouseClick(d->cmdClose, Qt::LeftButton);
        });
        editor->MenuItem(QString::fromLatin1(command))->trigger();
        EXPECT_TRUE(shown);
    }
    static void choose(frmInvoice* d, Destination destination) {
        // On its round button: a short caption leaves the middle of the row empty.
        QRadioButton* option = d->optGroupPrint[size_t(destination)];
        // x = 8 hits the radio indicator itself. A failed ASSERT here leaves only this helper, but
        // the failure is still recorded against the test.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        ASSERT_TRUE(option->isChecked());
    }
    // Answers the print dialog with a PDF file and gives the file's text after the run.
    static void printTo(const QString& pdf) {
        // The hook is one-shot, so it must be installed before each click that prints. Accepting
        // the dialog with PDF output sends the print job to the given file instead of a device.
        ModalDialogHelper::onNextShown<QPrintDialog>([pdf](QPrintDialog* dialog) {
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            dialog->done(QDialog::Accepted);
        });
    }
    // Runs pdftotext with layout kept and output to stdout ("-"), waiting up to 30 seconds. If the
    // tool is missing or times out, the result is whatever was read, possibly empty, so the
    // content checks fail rather than hang.
    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Continue questions end with a blank line and "Continue?", e.g. "Job status will be changed
    // from Quoted to Authorised.\r\n\r\nContinue?".
    QString continueText(const QString& text) const { return text + "\r\n\r\nContinue?"; }
    // Only amount and date are set. The rest keep their defaults, which are stored as method 0,
    // payer 0 and an empty reference, e.g. paid(11000, 13/03/2026) reads back as
    // "110.0000|13/03/2026|0|0|".
    static Payment paid(qint64 cents, const QDate& date) {
        Payment p;
        p.amount = Currency::fromCents(cents);
        p.date = date;
        return p;
    }
    // The quote's payments: amount|date|method|payer|reference.
    QStringList paymentRows(qint32 quoteId) {
        QStringList rows;
        // ORDER BY PaymentID lists payments in the order they were added. Currency prints four
        // decimals, so $495.00 becomes "495.0000".
        for (Recordset rs = db().OpenRecordset(
                 QStringLiteral("SELECT Amount, PaymentDate, Method, Payer, Reference FROM "
                                "Payment WHERE QuoteID = ? ORDER BY PaymentID"),
                 RecordsetType::Snapshot, {quoteId});
             !rs.IsEOF(); rs.MoveNext())
            rows << QStringList{rs.Fields(0).Value().value<Currency>().toString(),
                                rs.Fields(1).Value().toDateTime().toString("dd/MM/yyyy"),
                                rs.Fields(2).Value().toString(), rs.Fields(3).Value().toString(),
                                rs.Fields(4).Value().toString()}
                        .join('|');
        return rows;
    }

    // Records every prompt with its text, icon, buttons, caption and default button, and returns
    // the queued answers in order. answer() chains, so one statement can queue a whole run.
    ScriptedPrompter prompter;
    // Left empty unless a test assigns it. Empty is the case the commands treat as e-mail not set
    // up.
    EmailReportFunction emailReport;
    // Receives the options tab that a command asks to open.
    std::function<void(int tab)> showOptionsTab;
};

// From Quoted, the status-only choice asks once, writes Authorised with the current time and
// prints nothing.
TEST_F(JobWorkflowTest, AJobCardWithStatusOnlyAuthorisesTheQuoteAndOutputsNothing) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    editor->EditQuote(id);
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_TRUE(quote);
    // Reset is unavailable while the job is still Quoted and becomes available once it has moved
    // on.
    EXPECT_FALSE(editor->MenuItem(QStringLiteral("mnuResetJobStatusQuoteEd"))->isEnabled());
    prompter.answer(MsgAnswer::Yes);
    runDialog("mnuJobCardQuoteEd", [&](frmInvoice* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Job Card"));
        EXPECT_EQ(d->lblQuoteID->text(), QString::number(id));
        EXPECT_EQ(d->cmdAction2->text(), QStringLiteral("Parts\\Extras by &Supplier"));
        EXPECT_TRUE(d->optGroupPrint[Printer]->isChecked());
        choose(d, StatusOnly);
        // Status only has nothing to print, so the parts-list button is disabled until an output
        // is chosen again.
        EXPECT_FALSE(d->cmdAction2->isEnabled());
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
        EXPECT_EQ(d->lblJobStatus->text(), QStringLiteral("Authorised"));
        // The fixture's clock reads 14/03/2026 9:30 AM, and the same instant is stored in
        // AuthDate.
        EXPECT_EQ(d->lblStatusInfo->text(),
                  QStringLiteral("(authorised on 14/03/2026 9:30:00 AM)"));
        // The quote window shows the status written at once.
        EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblJobStatus"))->text(),
                  QStringLiteral("Authorised"));
        choose(d, Screen);
        EXPECT_TRUE(d->cmdAction2->isEnabled());
    });
    // A single prompt shows that status only outputs nothing that would ask further questions.
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text,
              continueText("Job status will be changed from Quoted to Authorised."));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Question);
    EXPECT_EQ(prompter.last().buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("Orlenta Tavrin"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Authorised);
    EXPECT_EQ(quoteField(id, QStringLiteral("AuthDate")).toDateTime(), Clock::now());
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Authorised"));
    EXPECT_TRUE(editor->MenuItem(QStringLiteral("mnuResetJobStatusQuoteEd"))->isEnabled());
}

TEST_F(JobWorkflowTest, AJobCardAgainKeepsTheStatusStampsAgainAndPreviewsWithThePartsList) {
    // An already authorised job with a known AuthDate (02/03/2026 14:05) shows how the second run
    // restamps it to the current time.
    const qint32 id = insertQuote(JobStatus::Authorised, 1);
    const QDateTime stored(QDate(2026, 3, 2), QTime(14, 5));
    db().Execute(QStringLiteral("UPDATE Quote SET AuthDate = ? WHERE QuoteID = ?"), {stored, id});
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    editor->EditQuote(id);
    QList<EmailCall> calls;
    // The form pointer may be null, hence the guard. The return value 3 is passed through as the
    // stub's result.
    emailReport = [&calls](QWidget* form, const QString& file, const QString& selection,
                           const QString& kind, const QList<DataFileRange>& ranges, QLabel*) {
        calls.append({!form || form->isEnabled(), file, selection, kind, ranges});
        return 3;
    };
    setConfigField(QStringLiteral("QuoteExportFormat"), 17);
    // No answers the "already has a job card" question on the first click, and Yes answers it on
    // the second.
    prompter.answer(MsgAnswer::No).answer(MsgAnswer::Yes);
    runDialog("mnuJobCardQuoteEd", [&](frmInvoice* d) {
        EXPECT_EQ(d->lblStatusInfo->text(),
                  QStringLiteral("(authorised on 02/03/2026 2:05:00 PM)"));
        // Declining leaves the stored AuthDate untouched.
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton); // No
        EXPECT_EQ(quoteField(id, QStringLiteral("AuthDate")).toDateTime(), stored);
        choose(d, Screen);
        // Accepting keeps Authorised but restamps AuthDate. The Screen output then opens a
        // preview, and the dialog is re-enabled afterwards.
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton); // Yes, then the preview
        EXPECT_TRUE(d->isEnabled());
        // The parts list preview asks nothing, which is why only two prompts are recorded.
        QTest::mouseClick(d->cmdAction2, Qt::LeftButton);
    });
    EXPECT_EQ(prompter.prompts().at(0).text,
              continueText(QStringLiteral("QuoteID '") + QString::number(id) +
                           "' already has a job card. This will not change the job status."));
    // The previews are no cancelled reports, and they stay open once the dialog has closed.
    EXPECT_EQ(prompter.prompts().size(), 2);
    // Viewers are compared after sorting, so the order in which ShownWindows lists them does not
    // matter.
    QStringList previews;
    QStringList names;
    for (frmPdfViewer* viewer : ShownWindows<frmPdfViewer>()) {
        previews.append(viewer->windowTitle());
        names.append(viewer->DocumentName());
    }
    previews.sort();
    names.sort();
    EXPECT_EQ(previews, QStringList({QStringLiteral("Job Card"), QStringLiteral("Parts List")}));
    const QString client = editor->ActiveQuote()->OwnerText();
    EXPECT_EQ(
        names,
        QStringList({frmPdfViewer::DocumentFileName("Job Card", QString::number(id), client),
                     frmPdfViewer::DocumentFileName("Parts List", QString::number(id), client)}));

    // E-mailing a preview after its dialog has gone mails the document it shows.
    for (frmPdfViewer* viewer : ShownWindows<frmPdfViewer>()) {
        // Only the Job Card viewer e-mails. Every viewer is closed, so none is left open for later
        // checks.
        if (viewer->windowTitle() == QStringLiteral("Job Card"))
            viewer->findChild<QAction*>(QStringLiteral("mnuEmailViewer"))->trigger();
        viewer->close();
    }
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, QStringLiteral("JobCard"));
    // The viewer's e-mail names the template under ProgramFolder, whereas the dialog's own e-mail
    // in the export-format test names the copy seeded into the test folder.
    EXPECT_EQ(calls[0].reportFileName, ProgramFolder::filePath(QStringLiteral("JOBCARDFMT2.RPT")));
    EXPECT_FALSE(calls[0].dialogEnabled) << "the viewer waits while the document is sent";
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Authorised);
    EXPECT_EQ(quoteField(id, QStringLiteral("AuthDate")).toDateTime(), Clock::now());
    Recordset line = db().OpenRecordset(
        QStringLiteral("SELECT SectionPrintNumber FROM QuoteDetail WHERE QuoteID = ?"),
        RecordsetType::Snapshot, {id});
    EXPECT_EQ(line.Fields(0).Value().toInt(), 1);
}

// A Paid job is invoiced again: Yes to moving back to Invoiced, Yes to moving to Paid, and No to
// the thank-you note.
TEST_F(JobWorkflowTest, AnInvoicePrintedThenPaidWithoutAThankYouNote) {
    const qint32 id = insertQuote(JobStatus::Paid, 0);
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    editor->EditQuote(id);
    const QString pdf = folder.filePath(QStringLiteral("invoice.pdf"));
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes).answer(MsgAnswer::No);
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Invoice"));
        EXPECT_EQ(d->cmdAction2->text(), QStringLiteral("&Record Invoice as Paid"));
        printTo(pdf);
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
        EXPECT_EQ(d->lblJobStatus->text(), QStringLiteral("Invoiced"));
        // Moving the clock five days ahead separates InvoiceDate (14/03) from PaidDate and the
        // payment's default date (19/03).
        Clock::setNow(Clock::now().addDays(5));
        // The payment of the balance: 450.00 + GST 45.00, paid today by bank transfer.
        ModalDialogHelper::onNextShown<frmPayment>([](frmPayment* p) {
            EXPECT_EQ(p->windowTitle(), QStringLiteral("Record Payment"));
            // The balance is 450.00 plus 45.00 GST, i.e. 495.00, and the amount field starts at
            // the full balance.
            EXPECT_EQ(p->lblBalance->text(), QStringLiteral("$495.00"));
            EXPECT_EQ(p->txtAmount->text(), QStringLiteral("$495.00"));
            EXPECT_EQ(p->dtpPaymentDate->date(), QDate(2026, 3, 19));
            EXPECT_EQ(p->cboPayer->currentText(), QStringLiteral("Owner"));
            // Bank transfer is stored as method 2 and the Owner payer as 0, as the payment row
            // below shows.
            PickRow(p->cboMethod, Payment::BankTransfer);
            QTest::keyClicks(p->txtReference, QStringLiteral("TFR 0319"));
            QTest::mouseClick(p->cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(d->cmdAction2, Qt::LeftButton); // Yes, then No to the note
    });
    const QString q = QStringLiteral("QuoteID '") + QString::number(id) + "' ";
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts().at(0).text,
              continueText(q + "has been paid. This will change the job status from Paid to "
                               "Invoiced."));
    EXPECT_EQ(prompter.prompts().at(1).text,
              continueText("Job status will be changed from Invoiced to Paid."));
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("Output a payment 'thankyou note' for this client?"));
    EXPECT_EQ(prompter.last().defaultButton, 2);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Front Bumper Bar")));
    EXPECT_TRUE(text.contains(QStringLiteral("Citizen")));
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Paid);
    EXPECT_EQ(quoteField(id, QStringLiteral("InvoiceDate")).toDateTime(), Clock::now().addDays(-5));
    EXPECT_EQ(quoteField(id, QStringLiteral("PaidDate")).toDateTime(), Clock::now());
    EXPECT_EQ(Control<QLabel>(editor->ActiveQuote(), QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Paid"));
    // The single row is the payment typed in the dialog, with the reference kept as entered.
    EXPECT_EQ(paymentRows(id), QStringList({"495.0000|19/03/2026|2|0|TFR 0319"}));
    EXPECT_EQ(Control<QLineEdit>(editor->ActiveQuote(), QStringLiteral("txtBalance"))->text(),
              QStringLiteral("$0.00"));
}

// Cancelling the payment keeps the job as it was; a job with nothing owed asks for no payment.
TEST_F(JobWorkflowTest, ThePaidRoadRecordsNoStatusWithoutItsPayment) {
    // The 100.00 line plus 10.00 GST owes 110.00. The answers are Yes to the status change, OK to
    // the zero-amount warning, and Yes to the second status change.
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    insertLine(id, 0, 0, 10000, 1, QStringLiteral("Mirror"));
    editor->EditQuote(id);
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK).answer(MsgAnswer::Yes);
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        choose(d, StatusOnly);
        ModalDialogHelper::onNextShown<frmPayment>([](frmPayment* p) {
            // A zero amount raises the warning and keeps the payment dialog open. Cancelling it
            // then leaves the job Invoiced.
            Retype(p->txtAmount, QStringLiteral("0"));
            QTest::mouseClick(p->cmdOK, Qt::LeftButton); // refused: the dialog stays
            EXPECT_TRUE(p->isVisible());
            QTest::mouseClick(p->cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(d->cmdAction2, Qt::LeftButton);
        EXPECT_EQ(d->lblJobStatus->text(), QStringLiteral("Invoiced"));

        // A payment of 110.00 clears the 110.00 owed, so the paid road needs no payment dialog.
        QuotePayments(db(), id).Add(paid(11000, QDate(2026, 3, 13)));
        QTest::mouseClick(d->cmdAction2, Qt::LeftButton); // no payment dialog this time
        EXPECT_EQ(d->lblJobStatus->text(), QStringLiteral("Paid"));
    });
    // Status only leads to no thank-you note question, so only three prompts appear.
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts().at(1).text,
              QStringLiteral("The amount paid must be more than $0.00."));
    EXPECT_EQ(prompter.prompts().at(1).icon, MsgIcon::Warning);
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Paid);
    EXPECT_EQ(paymentRows(id), QStringList({"110.0000|13/03/2026|0|0|"}));
}

// The Payments window (Shift+F8): the owner pays the excess, the insurer the rest; the payment
// that clears the balance offers the paid road; a payment deleted after asking.
TEST_F(JobWorkflowTest, ThePaymentsWindowRecordsPartPaymentsAndOffersThePaidRoad) {
    // The owner's $100.00 excess is taken off the grand total ($495.00 - $100.00 = $395.00), while
    // the balance still counts the full $495.00 owed by owner and insurer together.
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    db().Execute(QStringLiteral("UPDATE Quote SET Excess = ? WHERE QuoteID = ?"),
                 {QVariant::fromValue(Currency::fromCents(10000)), id});
    editor->EditQuote(id);
    frmQuote* quote = editor->ActiveQuote();
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtGrandTotal"))->text(),
              QStringLiteral("$395.00"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtBalance"))->text(),
              QStringLiteral("$495.00"));

    // The answers are Yes to the paid road, No to the note, Yes to deleting, and OK to the "choose
    // the payment" notice.
    prompter.answer(MsgAnswer::Yes)
        .answer(MsgAnswer::No)
        .answer(MsgAnswer::Yes)
        .answer(MsgAnswer::OK);
    bool shown = false;
    ModalDialogHelper::onNextShown<frmPayments>([&](frmPayments* w) {
        shown = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Payments - Quote %1").arg(id));
        EXPECT_EQ(w->txtAmountOwed->text(), QStringLiteral("$495.00"));
        EXPECT_EQ(w->txtBalance->text(), QStringLiteral("$495.00"));
        EXPECT_FALSE(w->cmdDelete->isEnabled());

        ModalDialogHelper::onNextShown<frmPayment>([](frmPayment* p) {
            // $100.00 leaves $395.00 owing, so no prompt is asked yet.
            Retype(p->txtAmount, QStringLiteral("100"));
            QTest::mouseClick(p->cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
        EXPECT_EQ(w->txtPaid->text(), QStringLiteral("$100.00"));
        EXPECT_EQ(w->txtBalance->text(), QStringLiteral("$395.00"));
        EXPECT_TRUE(prompter.prompts().isEmpty());

        ModalDialogHelper::onNextShown<frmPayment>([](frmPayment* p) {
            // After the first payment, the next one defaults to the remaining $395.00 from the
            // insurer by remittance.
            EXPECT_EQ(p->txtAmount->text(), QStringLiteral("$395.00"));
            EXPECT_EQ(p->cboPayer->currentText(), QStringLiteral("Insurer"));
            EXPECT_EQ(p->cboMethod->currentText(), QStringLiteral("Insurer remittance"));
            QTest::mouseClick(p->cmdOK, Qt::LeftButton);
        });
        // This payment brings the balance to $0.00, which triggers the paid-road question and then
        // the note question.
        QTest::mouseClick(w->cmdAdd, Qt::LeftButton); // Yes to paid, No to the note
        EXPECT_EQ(w->txtBalance->text(), QStringLiteral("$0.00"));
        ASSERT_EQ(w->dbgPayments->model()->rowCount(), 2);

        // Row 0 is the $100.00 payment. Clicking a cell selects it for the Delete key.
        QTest::mouseClick(
            w->dbgPayments->viewport(), Qt::LeftButton, {},
            w->dbgPayments->visualRect(w->dbgPayments->model()->index(0, 1)).center());
        // Deleting after Yes restores the balance to $100.00.
        QTest::keyClick(w->dbgPayments, Qt::Key_Delete); // Yes
        EXPECT_EQ(w->dbgPayments->model()->rowCount(), 1);
        EXPECT_EQ(w->txtBalance->text(), QStringLiteral("$100.00"));
        // With no row selected, the button only shows the "Choose the payment to delete." notice.
        QTest::mouseClick(w->cmdDelete, Qt::LeftButton); // none chosen: OK
        EXPECT_EQ(w->dbgPayments->model()->rowCount(), 1);
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    });
    // The editor must be the active window for Shift+F8 on the quote to reach its shortcut. The
    // window opens modally, so the hook above runs inside keyClick.
    QT_IGNORE_DEPRECATIONS(QApplication::setActiveWindow(editor);)
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QTest::keyClick(quote, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_TRUE(shown);

    ASSERT_EQ(prompter.prompts().size(), 4);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Choose the payment to delete."));
    EXPECT_EQ(prompter.prompts().at(0).text,
              QStringLiteral("The balance of this quote is now $0.00.\r\n\r\n") +
                  continueText("Job status will be changed from Invoiced to Paid."));
    EXPECT_EQ(prompter.prompts().at(0).icon, MsgIcon::Question);
    EXPECT_EQ(prompter.prompts().at(1).text,
              QStringLiteral("Output a payment 'thankyou note' for this client?"));
    EXPECT_EQ(prompter.prompts().at(2).text,
              QStringLiteral("Delete the payment of $100.00 received on 14/03/2026?"));
    EXPECT_EQ(prompter.prompts().at(2).defaultButton, 2);
    // Deleting a payment afterwards does not take the job back from Paid, even though $100.00 is
    // owing again.
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Paid);
    EXPECT_EQ(quoteField(id, QStringLiteral("PaidDate")).toDateTime(), Clock::now());
    // Only the insurer's payment is left: method 4, payer 1.
    EXPECT_EQ(paymentRows(id), QStringList({"395.0000|14/03/2026|4|1|"}));
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Paid"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtBalance"))->text(),
              QStringLiteral("$100.00"));
}

// Without the business number an invoice warns and offers the business settings: No prints it
// titled "Invoice"; Yes opens them, and the number typed there makes it a tax invoice.
TEST_F(JobWorkflowTest, AnInvoiceWithoutTheBusinessNumberOffersTheBusinessSettings) {
    // Without an ABN, each print asks first. The second and fourth prompts are the warnings: No
    // prints a plain invoice, and Yes opens the business settings.
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    setConfigField(QStringLiteral("ABN"), QVariant());
    QList<int> openedTabs;
    // Stands in for the settings window: it records the tab and writes an ABN as if the user typed
    // it there.
    showOptionsTab = [this, &openedTabs](int tab) {
        openedTabs.append(tab);
        setConfigField(QStringLiteral("ABN"), QStringLiteral("98 765 432 109"));
    };
    editor->EditQuote(id);
    const QString plain = folder.filePath(QStringLiteral("plain.pdf"));
    const QString tax = folder.filePath(QStringLiteral("tax.pdf"));
    prompter.answer(MsgAnswer::Yes)
        .answer(MsgAnswer::No)
        .answer(MsgAnswer::Yes)
        .answer(MsgAnswer::Yes);
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        printTo(plain);
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
        // The second print picks up the ABN written while the settings were open, so the business
        // number is read again for each print.
        printTo(tax);
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
    });
    ASSERT_EQ(prompter.prompts().size(), 4);
    const QString warning =
        QStringLiteral("A tax invoice carries your business name and ABN, and they are not set "
                       "in the business settings.\r\n\r\nOpen the business settings now? (No "
                       "prints it titled 'Invoice'.)");
    for (int i : {1, 3}) {
        EXPECT_EQ(prompter.prompts().at(i).text, warning);
        EXPECT_EQ(prompter.prompts().at(i).buttons, MsgButtons::YesNo);
        EXPECT_EQ(prompter.prompts().at(i).icon, MsgIcon::Warning);
    }
    EXPECT_EQ(openedTabs, QList<int>{0});
    const QString plainText = pdfText(plain);
    EXPECT_TRUE(plainText.contains(QStringLiteral("INVOICE"))) << plainText.toStdString();
    EXPECT_FALSE(plainText.contains(QStringLiteral("TAX INVOICE")));
    const QString taxText = pdfText(tax);
    EXPECT_TRUE(taxText.contains(QStringLiteral("TAX INVOICE")));
    EXPECT_TRUE(taxText.contains(QStringLiteral("98 765 432 109")));
}

// A quote database with its own business details (the sample workshop's) prints them on a tax
// invoice without asking, while the user's business settings lack the number.
TEST_F(JobWorkflowTest, AQuoteDatabaseWithItsOwnBusinessDetailsPrintsATaxInvoiceWithoutAsking) {
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    setConfigField(QStringLiteral("ABN"), QVariant());
    // A business details table in the quote database, with text fields of width 255, supplies the
    // name and ABN that the config lacks.
    TableDef business(BusinessDetails::tableName());
    for (const char* name : {"Organisation", "ABN"})
        business.AppendField(
            TableDef::CreateField(QString::fromLatin1(name), FieldType::Text, 255));
    db().AppendTableDef(business);
    db().Execute(QStringLiteral("INSERT INTO %1 (Organisation, ABN) VALUES ('Riverina Smash "
                                "Repairs', '51 824 753 556')")
                     .arg(BusinessDetails::tableName()));
    editor->EditQuote(id);
    const QString tax = folder.filePath(QStringLiteral("tax.pdf"));
    prompter.answer(MsgAnswer::Yes);
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        printTo(tax);
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
    });
    // A single prompt shows that no ABN warning was asked.
    ASSERT_EQ(prompter.prompts().size(), 1);
    const QString text = pdfText(tax);
    EXPECT_TRUE(text.contains(QStringLiteral("TAX INVOICE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ABN 51 824 753 556")));
    EXPECT_TRUE(text.contains(QStringLiteral("Riverina Smash Repairs")));
}

// The invoice window prints the owner's excess invoice of an insurance job; a job without an
// excess has none to print.
TEST_F(JobWorkflowTest, TheExcessInvoiceIsPrintedFromTheInvoiceWindow) {
    // With no excess, the excess invoice only shows a notice and prints nothing.
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    insertLine(id, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    editor->EditQuote(id);
    prompter.answer(MsgAnswer::OK);
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        EXPECT_TRUE(d->cmdExcessInvoice->isVisible());
        QTest::mouseClick(d->cmdExcessInvoice, Qt::LeftButton);
    });
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("This job has no insurance excess: there is "
                                                   "nothing to invoice to the owner."));

    const qint32 insured = insertQuote(JobStatus::Invoiced, 0);
    insertLine(insured, 0, 0, 45000, 1, QStringLiteral("Front Bumper Bar"));
    // The second job has a $200.00 excess, which appears as the amount due.
    db().Execute(QStringLiteral("UPDATE Quote SET Excess = 200 WHERE QuoteID = ?"), {insured});
    editor->EditQuote(insured);
    const QString pdf = folder.filePath(QStringLiteral("excess.pdf"));
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        choose(d, StatusOnly);
        // Status only disables the excess invoice button, and choosing Printer enables it again.
        EXPECT_FALSE(d->cmdExcessInvoice->isEnabled());
        choose(d, Printer);
        printTo(pdf);
        QTest::mouseClick(d->cmdExcessInvoice, Qt::LeftButton);
    });
    // The excess invoice asks nothing and, as checked below, leaves the status at Invoiced.
    EXPECT_EQ(prompter.prompts().size(), 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Insurance excess payable by the owner")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Amount Due +\\$200.00"))));
    EXPECT_EQ(quoteField(insured, QStringLiteral("Status")).toInt(), JobStatus::Invoiced);
    // The job card dialog does not show the excess invoice button.
    runDialog("mnuJobCardQuoteEd",
              [](frmInvoice* d) { EXPECT_FALSE(d->cmdExcessInvoice->isVisible()); });
}

TEST_F(JobWorkflowTest, EmailSendsTheTemplateOfTheExportFormatAndNeedsTheFormatSet) {
    // Answers: Yes to the status change, then OK to the error about the missing export format.
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    editor->EditQuote(id);
    QList<EmailCall> calls;
    emailReport = [&calls](QWidget* form, const QString& file, const QString& selection,
                           const QString& kind, const QList<DataFileRange>& dataFiles, QLabel*) {
        // The form is dereferenced without a check, since the dialog's own e-mail always passes
        // itself here.
        calls.append({form->isEnabled(), file, selection, kind, dataFiles});
        return 3;
    };
    setConfigField(QStringLiteral("QuoteExportFormat"), 17);
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    runDialog("mnuJobCardQuoteEd", [&](frmInvoice* d) {
        choose(d, Email);
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
        // Clearing the format before the parts list makes that e-mail fail with the NULL-field
        // warning, so only one call is recorded.
        setConfigField(QStringLiteral("QuoteExportFormat"), QVariant());
        QTest::mouseClick(d->cmdAction2, Qt::LeftButton);
    });
    ASSERT_EQ(calls.size(), 1);
    EXPECT_FALSE(calls[0].dialogEnabled);
    EXPECT_EQ(calls[0].reportFileName, folder.filePath(QStringLiteral("JOBCARDFMT2.RPT")));
    // The selection restricts the report to this quote, e.g. "{Quote.QuoteID}=" followed by the
    // id.
    EXPECT_EQ(calls[0].selection, QStringLiteral("{Quote.QuoteID}=") + QString::number(id));
    EXPECT_EQ(calls[0].kind, QStringLiteral("JobCard"));
    // Three data file ranges are passed. The second points at the config database.
    ASSERT_EQ(calls[0].dataFiles.size(), 3);
    EXPECT_EQ(calls[0].dataFiles[0].LastTable, 4);
    EXPECT_EQ(calls[0].dataFiles[1].DatabasePath, app.ConfigDBName);
    EXPECT_EQ(calls[0].dataFiles[2].FirstTable, 6);
    EXPECT_EQ(prompter.last().text, QStringLiteral("Error: 'QuoteExportFormat' field is NULL. "
                                                   "Please set it via Tools | Options."));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Authorised);

    // With no e-mail set up the status still changes and nothing is sent.
    emailReport = nullptr;
    setConfigField(QStringLiteral("QuoteExportFormat"), 7);
    prompter.clear();
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        choose(d, Email);
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
    });
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("E-mail is not set up yet: the document was not sent."));
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Invoiced);
    EXPECT_EQ(calls.size(), 1);
}

// The stub throws on every e-mail, so each output that reaches it fails.
TEST_F(JobWorkflowTest, ErrorsWhileEmailingAreReportedUnderTheHandlersOfEachAction) {
    const qint32 id = insertQuote(JobStatus::Authorised, 0);
    editor->EditQuote(id);
    bool enabledAfter = false;
    emailReport = [](QWidget*, const QString&, const QString&, const QString&,
                     const QList<DataFileRange>&,
                     QLabel*) -> int { throw RuntimeError(71, QStringLiteral("Disk not ready")); };
    setConfigField(QStringLiteral("QuoteExportFormat"), 2);
    // The job card's own e-mail errors are left to the e-mail command; the parts list's are not.
    prompter.answer(MsgAnswer::Yes);
    runDialog("mnuJobCardQuoteEd", [&](frmInvoice* d) {
        choose(d, Email);
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
        // The job card's own e-mail error produces no report here, while the parts list's error
        // does. Either way the dialog is enabled again afterwards.
        EXPECT_TRUE(reporter.reports().isEmpty());
        QTest::mouseClick(d->cmdAction2, Qt::LeftButton);
        enabledAfter = d->isEnabled();
    });
    EXPECT_TRUE(enabledAfter);
    // The thank-you note likewise.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        choose(d, Email);
        QTest::mouseClick(d->cmdAction2, Qt::LeftButton);
    });
    ASSERT_EQ(reporter.reports().size(), 2);
    for (const auto& report : reporter.reports()) {
        EXPECT_EQ(report.moduleName, QStringLiteral("frmInvoice"));
        EXPECT_EQ(report.handlerOrProcedure, QStringLiteral("MAPIErrorHandler"));
        EXPECT_EQ(report.text, QStringLiteral("(OutputResult = -2)"));
        EXPECT_EQ(report.description, QStringLiteral("Disk not ready"));
    }
    // The status written before the failed e-mail stays.
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Paid);

    // An error before the e-mail starts is the action's own.
    prompter.answer(MsgAnswer::Yes);
    runDialog("mnuJobCardQuoteEd", [&](frmInvoice* d) {
        choose(d, Email);
        // Renaming the Config table makes the action fail before any e-mail starts. The name is
        // restored so the rest of the fixture finds the table.
        config().Execute(QStringLiteral("ALTER TABLE Config RENAME TO ConfigGone"));
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
        config().Execute(QStringLiteral("ALTER TABLE ConfigGone RENAME TO Config"));
    });
    ASSERT_EQ(reporter.reports().size(), 3);
    EXPECT_EQ(reporter.reports()[2].handlerOrProcedure,
              QStringLiteral("cmdAction1_Click:ErrorHandler"));
    // The move to Authorised confirmed before the failure is kept.
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Authorised);
}

TEST_F(JobWorkflowTest, TheStatusLineShowsTheStatusDateOrNowWhenItIsNull) {
    const qint32 id = insertQuote(JobStatus::Invoiced, 0);
    editor->EditQuote(id);
    runDialog("mnuInvoiceQuoteEd", [&](frmInvoice* d) {
        // InvoiceDate is NULL, so the line shows the current time (14/03/2026 9:30 AM) and writes
        // nothing back.
        EXPECT_EQ(d->lblStatusInfo->text(), QStringLiteral("(invoiced on 14/03/2026 9:30:00 AM)"));
    });
    EXPECT_TRUE(quoteField(id, QStringLiteral("InvoiceDate")).isNull());
}

TEST_F(JobWorkflowTest, AStatusChangeThatFailsLeavesTheQuoteAsItWasAndOutputsNothing) {
    const qint32 id = insertQuote(JobStatus::Quoted, 0);
    editor->EditQuote(id);
    // The trigger aborts any update of AuthDate, so the status write fails inside the action.
    db().Execute(QStringLiteral("CREATE TRIGGER fault AFTER UPDATE OF AuthDate ON Quote BEGIN "
                                "SELECT RAISE(ABORT, 'disk full'); END"));
    prompter.answer(MsgAnswer::Yes);
    runDialog("mnuJobCardQuoteEd", [&](frmInvoice* d) {
        QTest::mouseClick(d->cmdAction1, Qt::LeftButton);
        // Both the dialog and its data go back to Quoted, and the database keeps no part of the
        // change.
        EXPECT_EQ(d->lblJobStatus->text(), QStringLiteral("Quoted"));
        EXPECT_EQ(d->GetInterfaceData(), JobStatus::Quoted);
    });
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].moduleName, QStringLiteral("frmInvoice"));
    EXPECT_EQ(reporter.reports()[0].handlerOrProcedure,
              QStringLiteral("cmdAction1_Click:ErrorHandler"));
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Quoted);
    EXPECT_TRUE(quoteField(id, QStringLiteral("AuthDate")).isNull());
    EXPECT_EQ(Control<QLabel>(editor->ActiveQuote(), QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Quoted"));
}

// The quote starts Invoiced with an InvoiceDate and is marked as revision-incremented in this
// session.
TEST_F(JobWorkflowTest, ResetTakesTheJobBackToQuotedWithRevisionZeroAfterAsking) {
    const qint32 id = insertQuote(JobStatus::Invoiced, 3);
    const QDateTime invoiced(QDate(2026, 3, 10), QTime(8, 0));
    db().Execute(QStringLiteral("UPDATE Quote SET InvoiceDate = ? WHERE QuoteID = ?"),
                 {invoiced, id});
    editor->EditQuote(id);
    frmQuote* quote = editor->ActiveQuote();
    editor->RevisionPrompts().MarkQuoteAsRevisionIncremented(id);
    QAction* reset = editor->MenuItem(QStringLiteral("mnuResetJobStatusQuoteEd"));
    ASSERT_TRUE(reset->isEnabled());

    // No leaves the status as it was.
    prompter.answer(MsgAnswer::No);
    reset->trigger();
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("The current job status of this quote is 'Invoiced'.\r\n\r\nAre you "
                             "sure you want to reset this status to 'Quoted'?"));
    EXPECT_EQ(prompter.last().defaultButton, 2);
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Invoiced);

    // Yes resets the job, then OK dismisses the information notice.
    prompter.answer(MsgAnswer::Yes).answer(MsgAnswer::OK);
    reset->trigger();
    EXPECT_EQ(prompter.last().text, QStringLiteral("Job status reset to Quoted."));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
    EXPECT_EQ(quoteField(id, QStringLiteral("Status")).toInt(), JobStatus::Quoted);
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 0);
    // The reset keeps the InvoiceDate stamp.
    EXPECT_EQ(quoteField(id, QStringLiteral("InvoiceDate")).toDateTime(), invoiced);
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblJobStatus"))->text(),
              QStringLiteral("Quoted"));
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtQuoteRevision"))->text(),
              QStringLiteral("0"));
    // The reset clears the session's revision-increment mark, and reset is disabled again now that
    // the job is Quoted.
    EXPECT_FALSE(editor->RevisionPrompts().QuoteRevisionIncrementedThisSession(id));
    EXPECT_FALSE(reset->isEnabled());
}

} // namespace
