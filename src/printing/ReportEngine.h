#pragma once

#include "report/ReportRun.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class frmPdfViewer;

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
// A run gathers and renders as a ReportRun does, then shows the document in a viewer window of
// its own (rendered to a temporary PDF; the run is complete once it shows, and the user goes on
// working beside it), prints through the print dialog or writes the file in the print file type.
// A failed run shows why and keeps the reason in LastError().
class ReportEngine : public ReportRun {
public:
    enum Destination { ToWindow = 0, ToPrinter = 1, ToFile = 2 };

    int Destination = ToWindow;
    // The name the preview offers to save under ("Quote 1042 - Citizen.pdf"); none: the title.
    QString DocumentName;
    // E-mails the document previewed through the program's mail path, given the viewer as the
    // calling window; none: the viewer has no such command.
    std::function<void(QWidget* viewer)> EmailDocument;

    // The window that owns the preview and print dialogs.
    void SetParentWindow(QWidget* window) { m_parent = window; }

    // Starts the run (action 1); it ends before this returns.
    void PrintReport();
    // The viewer the last run to the window opened; null once the user closed it.
    frmPdfViewer* Preview() const;

private:
    void show(ReportDocument& document);

    void preview(ReportDocument& document);

    QPointer<QWidget> m_parent;
    QPointer<frmPdfViewer> m_preview;
};
