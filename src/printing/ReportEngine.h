#pragma once

#include "report/ReportRun.h"

#include <QPointer>
#include <QWidget>

// The report engine a printing window owns (rptQuote, rptBrowse): the caller sets the values of
// a run, starts it, and reads the job status.
//
//   ReportEngine rpt;
//   rpt.ReportFileName = ProgramFolder::filePath("QUOTE.RPT");
//   rpt.SelectionFormula = "{Quote.QuoteID}=12 AND {QuoteDetail.Revision}= 0";
//   rpt.Destination = ReportEngine::ToWindow;
//   rpt.SetDataFile(0, quotePath); ...
//   rpt.PrintReport();            // status 3 completed, 5 cancelled by the user, other failed
//
// A run gathers and renders as a ReportRun does, then shows a preview window (closing it
// completes the run, printed or not), prints through the print dialog or writes the file in the
// print file type. A failed run shows why and keeps the reason in LastError().
class ReportEngine : public ReportRun {
public:
    enum Destination { ToWindow = 0, ToPrinter = 1, ToFile = 2 };

    int Destination = ToWindow;

    // The window that owns the preview and print dialogs.
    void SetParentWindow(QWidget* window) { m_parent = window; }

    // Starts the run (action 1); it ends before this returns.
    void PrintReport();

private:
    void show(ReportDocument& document);

    QPointer<QWidget> m_parent;
};
