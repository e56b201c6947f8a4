/*
 * Handles the quote editor's linked-objects command. It reloads the active quote and fills a
 * frmPhotographs dialog from the stored links, asking what to do about each link whose file no
 * longer exists. It then runs the dialog modally and, unless it was cancelled or the quote window
 * has closed, stores the dialog's paths in the quote document. The status lambda swaps the
 * editor's status text and returns the old text, so nested steps can put it back.
 */
#include "photographs/LinkedObjects.h"

#include "core/FileHelpers.h"
#include "database/Database.h"
#include "photographs/frmPhotographs.h"
#include "quote/QuoteDocument.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QDir>
#include <QPointer>

// The form shows one slot per object the quote can link.
static_assert(frmPhotographs::kSlots == QuoteDocument::kLinkedObjects);

void mnuPhotosQuoteEd_Click(mdiQuoteEd& editor, Prompter& prompts) {
    const QPointer<frmQuote> quote =
        editor.ActiveQuoteOrReport(QStringLiteral("mnuPhotosQuoteEd_Click"));
    // With no active quote the command returns before the status text is touched.
    if (!quote)
        return;
    const auto status = [&editor](const QString& text) {
        const QString before = editor.StatusText();
        editor.SetStatusText(text);
        return before;
    };
    try {
        status(QStringLiteral("Loading linked objects..."));
        // The links as stored now.
        quote->ReloadQuoteRecord();
        const QStringList links = quote->Document().linkedObjects();
        frmPhotographs form(prompts, status, &editor);
        for (int i = 0; i < frmPhotographs::kSlots; ++i) {
            // Assumes linkedObjects() returns at least kSlots entries; the static_assert above
            // ties the form's slot count to the document's.
            const QString stored = links.at(i);
            if (stored.isEmpty())
                continue;
            if (FileExists(stored)) {
                form.LinkObject(i, stored);
                continue;
            }
            // The slot is emptied before asking, so No, or a browse that picks nothing, leaves it
            // unlinked.
            form.ClearObject(i);
            const MsgAnswer answer = prompts.message(
                {QStringLiteral("Error loading linked object #") + QString::number(i + 1) +
                     QStringLiteral(" '") + QDir::toNativeSeparators(stored) +
                     QStringLiteral("'. \nThe object may have been renamed, moved or deleted such "
                                    "that Tavrin can no longer find it, resulting in a broken "
                                    "link.\n\nBrowse for the object now and update the link?"),
                 kProgramCaption, MsgIcon::Question, MsgButtons::YesNoCancel});
            // Cancel abandons the whole command: the form is never shown and nothing is saved.
            if (answer == MsgAnswer::Cancel) {
                status(QStringLiteral("Ready"));
                return;
            }
            if (answer == MsgAnswer::Yes) {
                const QString chosen = frmPhotographs::SelectObjectToLink();
                if (!chosen.isEmpty()) {
                    const QString before = status(QStringLiteral("Updating link..."));
                    form.LinkObject(i, GetShortPath(chosen));
                    status(before);
                }
            }
        }
        status(QStringLiteral("Ready"));
        form.exec();
        status(QStringLiteral("Saving object links..."));
        // The program may have closed the quote window while the form was open.
        if (!form.Cancelled && quote) {
            QStringList chosen;
            for (int i = 0; i < frmPhotographs::kSlots; ++i) {
                const QString path = form.ObjectPath(i);
                // Empty slots are kept as empty strings so that each link stays at its slot's
                // position.
                chosen.append(path.isEmpty() ? QStringLiteral("") : GetShortPath(path));
            }
            quote->Document().setLinkedObjects(chosen);
        }
    } catch (const RuntimeError& err) {
        prompts.message({QStringLiteral("Error processing linked objects (") +
                             QString::number(err.number()) + QStringLiteral("): ") +
                             err.description(),
                         kProgramCaption, MsgIcon::Warning});
    }
    status(QStringLiteral("Ready"));
}
