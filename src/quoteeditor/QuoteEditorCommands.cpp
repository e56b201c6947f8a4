/*
 * Creates the quote editor host as a child of the main window, so the returned reference lives as
 * long as that window. It then routes the Quoting command and the View list handler to it.
 */
#include "quoteeditor/QuoteEditorCommands.h"

#include "quoteeditor/QuoteEditorHost.h"
#include "shell/frmQMain.h"

QuoteEditorHost& AttachQuoteEditor(frmQMain& main, Session& session) {
    auto* editors = new QuoteEditorHost(session, &main);
    main.SetCommandHandler(QStringLiteral("mnuQuoteQMain"), [editors] { editors->Show(); });
    main.SetViewQuoteListHandler([editors](const QString& caption, int lo, int hi,
                                           const QString& infoText, const QString& infoField) {
        editors->ViewQuoteList(caption, lo, hi, infoText, infoField);
    });
    return *editors;
}
