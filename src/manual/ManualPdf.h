#pragma once

#include <QString>
#include <QStringList>

// Lays a manual written in Markdown out into a PDF file. Pictures are PNG files named in the
// text (`![caption](file.png)`) and read from a pictures folder; a link to `#name` leads to the
// heading whose text gives that name (lower case, blanks as hyphens, punctuation dropped).
namespace ManualPdf {

// The name a heading gives to links: "Parts, extras and labour" -> "parts-extras-and-labour".
QString anchorOf(const QString& heading);

// What keeps the manual from being built: each missing picture and each link to a heading the
// manual lacks, one line each. Empty when it can be built.
QStringList problems(const QString& markdown, const QString& picturesFolder);

// Writes the PDF (A4, the title in the document's properties, pictures no wider than the page).
// Refused, with the problems or the failure in `error`, when the manual has problems or the file
// cannot be written.
bool write(const QString& markdown, const QString& picturesFolder, const QString& pdfPath,
           QString* error);

} // namespace ManualPdf
