#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A report template file of the program folder (QUOTE.RPT ...). The file is plain text:
//
//   Title: Quotation                      heading lines, "Name: value"
//   Tables: Quote, QuoteDetail, ..., Config
//   Data: quote                           quote | parts | list
//   == html ==
//   <h1>{{business.name}}</h1> ...         a mustache template giving the rich-text HTML
//   == text ==
//   {{#l30}}{{name}}{{/l30}} ...           a mustache template giving the plain text
//
// A template may take its two parts from another template of the same folder with the heading
// line "Parts-from: QUOTE.RPT" (the e-mailed "FMT2" forms), keeping its own other headings.
// "Tables" lists the tables the template reads in the order of the data-file slots (0, 1, ...).
// Lines starting with "#" before the first part are comments. In the HTML part every value is
// escaped; in the text part values are written as they are, and the sections l<n> and r<n>
// (n from 1 to 80) pad what they enclose to n characters, to the left or to the right; w<n> wraps
// a longer text onto lines of n characters. No value is cut: a longer one pushes the row on.
class ReportTemplate {
public:
    enum class DataKind { Quote, Parts, List };
    enum class Part { Html, Text };

    // Reads the template; nothing with the reason in *error.
    static std::optional<ReportTemplate> load(const QString& path, QString* error);
    static std::optional<ReportTemplate> fromText(const QString& text, QString* error);

    const QString& title() const { return m_title; }
    const QStringList& tables() const { return m_tables; }
    DataKind dataKind() const { return m_dataKind; }
    bool hasPart(Part part) const;

    // The part filled from the values (maps, lists, texts, booleans). Empty with the reason in
    // *error when the part is missing or its mustache is broken.
    QString render(Part part, const QVariantMap& values, QString* error) const;

    // Text made safe for the HTML part: the markup characters as entities, line breaks as <br>.
    static QString escapeHtml(const QString& text);

private:
    QString m_partsFrom;
    QString m_title;
    QStringList m_tables;
    DataKind m_dataKind = DataKind::Quote;
    QString m_html;
    QString m_text;
};
