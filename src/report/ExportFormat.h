#pragma once

#include <QString>
#include <QVariant>

// The export format of a report written to a file (the configuration's QuoteExportFormat and the
// print file type of a run).
namespace ExportCode {
inline constexpr int Text = 2;
inline constexpr int Pdf = 7;
inline constexpr int OpenDocument = 17;
inline constexpr int Spreadsheet = 19;
} // namespace ExportCode

struct ExportFormat {
    int code = ExportCode::Text; // the code a run is given; unknown codes travel unchanged
    QString extension;           // ".txt", ".odt", ".xlsx", ".pdf"
    QString optionText;          // the options window's choice
    QString mailName;            // the format's name in e-mail texts; "" for a null setting

    // The format of a stored setting: Null is text with no name, an unknown code is named and
    // written as text.
    static ExportFormat fromSetting(const QVariant& storedCode);
    // The template for e-mail in this format: the plain one for PDF, else its "FMT2" form
    // ("QUOTE.RPT" -> "QUOTEFMT2.RPT").
    static QString templateFor(const QString& plainTemplate, int code);
};
