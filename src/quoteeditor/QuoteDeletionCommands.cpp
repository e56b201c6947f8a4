/*
 * Deletes quotes from the quote database. The active quote goes after a confirmation choice, and a
 * range of quote numbers goes after two input boxes. Once a deletion succeeds, every editor window
 * still showing a removed quote is closed without saving. A message confirms the deletion, and the
 * frame rebuilds its quote list and resets the status text. AttachQuoteDeletionCommands puts both
 * commands behind a check that the session's quote database is open, and also attaches the
 * selected-line commands.
 */
#include "quoteeditor/QuoteDeletionCommands.h"

#include "core/QuoteCodes.h"
#include "core/RegionalRules.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "quote/QuoteDeletion.h"
#include "quoteeditor/SelectedLineCommands.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/ProgressWindowSink.h"
#include "ui/Prompter.h"
#include "ui/Session.h"
#include "ui/frmProgress.h"
#include "ui/frmSelectRec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kModule = QStringLiteral("mdiQuoteEd");
const QString kReady = QStringLiteral("Ready");

// Closes, without saving, every window showing a quote the predicate names.
template <class Deleted> void CloseWindowsOf(mdiQuoteEd& editor, Deleted deleted) {
    // More than one window may show the same quote; each match is closed. Updates are locked and
    // the unload check is turned off first, so the close does not try to save or prompt.
    for (frmQuote* quote : editor.QuoteWindows()) {
        if (!deleted(quote->QuoteID()))
            continue;
        quote->SetUpdatesLocked(true);
        quote->SetCheckUnload(false);
        quote->parentWidget()->close();
    }
}

// A quote number typed into an input box; nothing for an empty or cancelled answer or text that
// is not a number (which is reported).
std::optional<qint32> AskQuoteNumber(const QString& prompt) {
    const std::optional<QString> answer =
        Prompter::instance().input(prompt, kProgramCaption, QString());
    QString text = answer.value_or(QString());
    // ValidateNumericText works on the text in place. A cancelled prompt gives empty text through
    // value_or, and only text left non-empty counts as an answer.
    ValidateNumericText(text);
    if (text.isEmpty())
        return std::nullopt;
    // Text that ReadNumber cannot read becomes 0. The value is rounded and clamped before the
    // cast, so 12.6 gives 13 and 3000000000 gives 2147483647.
    const double value = std::round(ReadNumber(text).value_or(0));
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(value, lowest, highest));
}

} // namespace

void mnuDeleteQuote_Click(mdiQuoteEd& editor, Database& quotes) {
    frmQuote* quote = editor.ActiveQuoteOrReport(QStringLiteral("mnuDeleteQuote_Click"));
    if (!quote)
        return;
    const qint32 id = quote->QuoteID();
    const QString number =
        QStringLiteral("' ") + QString::number(id) + QLatin1Char('\''); // a number's leading blank
    frmSelectRec choice(&editor);
    choice.SetUp(QStringLiteral("Quote Editor"),
                 QStringLiteral("Delete current quote ") + number +
                     QStringLiteral(", or cancel the operation."),
                 frmSelectRec::Trash);
    choice.SetSelectedEnabled(false);
    choice.exec();
    // Only the CurrentRecord choice deletes. Any other selection code, cancelling included, just
    // rebuilds the list and resets the status text.
    if (choice.SelCode() != frmSelectRec::CurrentRecord) {
        editor.BuildQuoteList();
        editor.SetStatusText(kReady);
        return;
    }
    editor.SetStatusText(QStringLiteral("Deleting..."));
    // The window is locked while the quote is deleted. On failure it is unlocked again so it stays
    // usable. On success it is closed instead.
    quote->SetUpdatesLocked(true);
    try {
        QuoteDeletion(quotes).DeleteQuote(id);
    } catch (const RuntimeError& err) {
        quote->SetUpdatesLocked(false);
        ReportNonCriticalError(kModule, err, QStringLiteral("mnuDeleteQuote_Click:ErrorHandler"));
        editor.SetStatusText(kReady);
        return;
    }
    CloseWindowsOf(editor, [id](qint32 shown) { return shown == id; });
    MsgBox(QStringLiteral("Quote ") + number + QStringLiteral(" deleted."), MsgButtons::OK,
           MsgIcon::Information);
    editor.BuildQuoteList();
    editor.SetStatusText(kReady);
}

void mnuPurgeQuotes_Click(mdiQuoteEd& editor, Database& quotes) {
    if (MsgBox(QStringLiteral("Purging quotes causes them to be deleted permanently. Continue?"),
               MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    std::optional<qint32> first;
    std::optional<qint32> last;
    // Both numbers are asked again until LAST is at least FIRST, and equal numbers are accepted.
    // An empty or cancelled answer at either prompt ends the command. For example, FIRST 20 and
    // LAST 10 show the warning and start over.
    for (;;) {
        first = AskQuoteNumber(QStringLiteral("Enter the number of the FIRST quote to purge"));
        if (!first)
            return;
        last = AskQuoteNumber(QStringLiteral("Enter the number of the LAST quote to purge"));
        if (!last)
            return;
        if (*last >= *first)
            break;
        MsgBox(QStringLiteral("FIRST quote number must be less than LAST quote number."),
               MsgButtons::OK, MsgIcon::Warning);
    }
    QuoteDeletion::PurgeResult result;
    try {
        // The progress sink exists only for the purge call and is gone before any window is
        // closed.
        ProgressWindowSink progress(&editor, true);
        result = QuoteDeletion(quotes).PurgeQuotes(*first, *last, &progress);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("mnuPurgeQuotes_Click:ErrorHandler"));
        editor.SetStatusText(kReady);
        editor.BuildQuoteList();
        return;
    }
    // The range closed and reported ends at result.lastProcessed, not at the LAST number asked.
    // For example, a request of 10 to 50 that returns lastProcessed 30 closes the windows of 10 to
    // 30 and reports "Quotes 10 to 30 deleted."
    const qint32 from = *first, to = result.lastProcessed;
    CloseWindowsOf(editor, [from, to](qint32 shown) { return shown >= from && shown <= to; });
    MsgBox(QStringLiteral("Quotes ") + QString::number(from) + QStringLiteral(" to ") +
               QString::number(to) + QStringLiteral(" deleted."),
           MsgButtons::OK, MsgIcon::Information);
    editor.SetStatusText(kReady);
    editor.BuildQuoteList();
}

void AttachQuoteDeletionCommands(mdiQuoteEd& editor) {
    mdiQuoteEd* frame = &editor;
    // The database is fetched from the session each time a command runs, not when the commands are
    // attached. A missing or closed database is reported as error 3420, and the command never
    // runs.
    const auto run = [frame](void (*command)(mdiQuoteEd&, Database&), const QString& procedure) {
        const std::shared_ptr<Database> db = frame->session().TavrinDB;
        if (!db || !db->isOpen()) {
            ReportNonCriticalError(
                kModule,
                RuntimeError(3420, QStringLiteral("Object invalid or no longer set."), kModule),
                procedure + QStringLiteral(":ErrorHandler"));
            return;
        }
        command(*frame, *db);
    };
    editor.SetCommandHandler(QStringLiteral("mnuDeleteQuoteEd"), [run] {
        run(&mnuDeleteQuote_Click, QStringLiteral("mnuDeleteQuote_Click"));
    });
    editor.SetCommandHandler(QStringLiteral("mnuPurgeQuoteEd"), [run] {
        run(&mnuPurgeQuotes_Click, QStringLiteral("mnuPurgeQuotes_Click"));
    });
    // The selected-line commands are attached by the same call, so a frame set up here always gets
    // them too.
    AttachSelectedLineCommands(editor);
}
