#pragma once

#include "database/Database.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <optional>

class ReportTemplate;
class SelectionFormula;
struct ReportData;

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
// A run reads the template, reads the selection formula (our own subset, applied to records in
// memory), gathers the data from the databases bound to the template's table slots, and shows a
// preview window (closing it completes the run, printed or not), prints through the print dialog or
// writes the file in the print file type: 7 PDF, 17 OpenDocument text, 19 spreadsheet, any other
// code the template's plain text. A failed run shows why and keeps the reason in LastError().
class ReportEngine {
public:
    enum Destination { ToWindow = 0, ToPrinter = 1, ToFile = 2 };
    enum Status { Running = 0, Completed = 3, Cancelled = 5, Failed = 8 };
    static constexpr int kSlots = 16;

    QString ReportFileName;
    QString SelectionFormula;
    int Destination = ToWindow;
    std::optional<int> PrintFileType;
    QString PrintFileName;
    // Print options the template reads as "options" (the quote's "showCost": the workshop's own
    // figures on the document).
    QVariantMap Options;

    void SetDataFile(int slot, const QString& path);
    QString DataFile(int slot) const;

    // A database the program holds open: a slot bound to its file reads through it.
    void AddOpenDatabase(const Database& db);
    // The window that owns the preview and print dialogs.
    void SetParentWindow(QWidget* window) { m_parent = window; }

    // Starts the run (action 1); it ends before this returns.
    void PrintReport();
    int Status() const { return m_status; }
    const QString& LastError() const { return m_error; }

private:
    bool run();
    std::optional<Database> databaseFor(const QString& path);
    bool output(const ReportTemplate& tmpl, const ReportData& data);
    bool fail(const QString& reason);

    std::array<QString, kSlots> m_dataFiles;
    QList<Database> m_open;
    QPointer<QWidget> m_parent;
    int m_status = Completed;
    QString m_error;
};
