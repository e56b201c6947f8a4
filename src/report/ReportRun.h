#pragma once

#include "core/QuoteLine.h"
#include "database/Database.h"
#include "report/ReportDocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>

class ReportTemplate;
struct ReportData;

// One run of a report template with no window: the caller binds the template's table slots to
// database files, sets the selection formula and the options, and then writes the file or takes
// the rendered document for a preview or a printer.
//
// A run reads the template, reads the selection formula (our own subset, applied to records in
// memory) and gathers the data from the databases bound to the template's table slots. A failed
// run keeps the reason in LastError(); nothing is shown to the user.
class ReportRun {
public:
    enum Status { Running = 0, Completed = 3, Cancelled = 5, Failed = 8 };
    static constexpr int kSlots = 16;

    QString ReportFileName;
    QString SelectionFormula;
    std::optional<int> PrintFileType;
    QString PrintFileName;
    // Print options the template reads as "options" (the quote's "showCost": the workshop's own
    // figures on the document).
    QVariantMap Options;
    // Lines a caller has just read, by QuoteID (a quote's lines after numbering its sections):
    // the run prints these instead of reading that quote's lines again.
    QHash<qint32, QList<QuoteLine>> QuoteLines;

    void SetDataFile(int slot, const QString& path);
    QString DataFile(int slot) const;

    // A database the program holds open: a slot bound to its file reads through it.
    void AddOpenDatabase(const Database& db);

    // Writes PrintFileName in the print file type: 7 PDF, 17 OpenDocument text, 19 spreadsheet,
    // any other code the template's plain text. False when the run failed.
    bool WriteFile();
    // The rendered document, for a preview or a printer; nothing when the run failed.
    std::optional<ReportDocument> Document();

    int Status() const { return m_status; }
    const QString& LastError() const { return m_error; }

protected:
    // Ends the run as failed with the reason; always false.
    bool fail(const QString& reason);
    void setStatus(int status) { m_status = status; }

private:
    // The template and its data; false when the run failed. A run to a file needs a file name.
    bool gather(bool toFile, std::optional<ReportTemplate>& tmpl, ReportData& data);
    std::optional<Database> databaseFor(const QString& path);

    std::array<QString, kSlots> m_dataFiles;
    QList<Database> m_open;
    int m_status = Completed;
    QString m_error;
};
