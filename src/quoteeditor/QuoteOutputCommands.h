#pragma once

#include <QString>

class mdiQuoteEd;
struct Session;

// The editor's output commands: Print (printer), Print Preview (window) and the output options.

// Saves the active quote, numbers its print sections through the quote document and runs
// "QUOTE.RPT" (estimate only) or "QUOINV.RPT" with the section clause of the print options.
void PrintQuote(mdiQuoteEd& editor, Session& session, int destination);

// " AND (" + " {QuoteDetail.Revision} = " + code for each chosen section joined by " OR " + ")",
// sections in the order estimate, sublet, supplementary, adjustment. No section: reported (-31)
// and ")".
QString AddQuoteDetailSectionsToQuoteReportSelectionFormula(int quotePrintOptions);

// Tools | Options...: the options dialog; its choice becomes the frame's QuotePrintOptions.
void mnuOptionsQuoteEd_Click(mdiQuoteEd& editor, Session& session);

// Attaches Print, Print Preview and Options to the frame; they work on `session`.
void AttachQuoteOutputCommands(mdiQuoteEd& editor, Session& session);
