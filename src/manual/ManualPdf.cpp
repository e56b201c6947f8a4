/*
 * Checks a Markdown manual and lays it out into an A4 PDF through QTextDocument. problems() lists
 * two kinds of fault: named pictures with no file in the pictures folder, and internal links whose
 * target matches no heading's anchorOf() name. write() refuses before creating any PDF while such
 * problems exist. It then turns picture names into absolute file URLs, loads the Markdown, shrinks
 * wide pictures and prints. Success is judged afterwards by the output file existing with a
 * non-zero size.
 */
#include "manual/ManualPdf.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// Group 1 is the picture's file name, written as ![caption](file.png).
const QRegularExpression kPicture(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
// The lookbehind leaves pictures out. Group 1 is the target after '#', so [see](#parts) gives
// "parts".
const QRegularExpression kInternalLink(QStringLiteral(R"((?<!!)\[[^\]]*\]\(#([^)\s]+)\))"));
// Multiline mode makes ^ and $ match at each line of the text, so every heading of one to six '#'
// is found. Closing '#'s and blanks are dropped from group 1.
const QRegularExpression kHeading(QStringLiteral(R"(^#{1,6}\s+(.+?)\s*#*\s*$)"),
                                  QRegularExpression::MultilineOption);

// Returns group 1 of every match in text order, keeping duplicates.
QStringList matches(const QRegularExpression& pattern, const QString& text) {
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

// Scales every picture down to the width the page leaves for text.
void fitPictures(QTextDocument& document, qreal width) {
    // Pictures that cannot be loaded, or that already fit, are left at their own size.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture(QUrl(image.name()).toLocalFile());
            if (picture.isNull() || picture.width() <= width)
                continue;
            image.setWidth(width);
            // The aspect ratio is kept: a 1200×800 picture fitted to width 600 gets height 400.
            image.setHeight(picture.height() * width / picture.width());
            // The new format is applied over exactly the fragment's span, which holds the image.
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

} // namespace

namespace ManualPdf {

// Keeps letters, digits and hyphens, turns each blank into a hyphen and drops everything else. "
// Step 2: Set-up" gives "step-2-set-up". Two blanks in a row give two hyphens.
QString anchorOf(const QString& heading) {
    QString anchor;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-'))
            anchor.append(c);
        else if (c.isSpace())
            anchor.append(QLatin1Char('-'));
    }
    return anchor;
}

// Missing pictures are listed first, then broken links. A broken link that appears twice is listed
// twice.
QStringList problems(const QString& markdown, const QString& picturesFolder) {
    QStringList found;
    for (const QString& picture : matches(kPicture, markdown))
        if (!QFileInfo(QDir(picturesFolder).filePath(picture)).isFile())
            found.append(QStringLiteral("Missing picture: %1").arg(picture));
    QSet<QString> anchors;
    for (const QString& heading : matches(kHeading, markdown))
        anchors.insert(anchorOf(heading));
    for (const QString& link : matches(kInternalLink, markdown))
        if (!anchors.contains(link))
            found.append(QStringLiteral("Broken link: #%1").arg(link));
    return found;
}

bool write(const QString& markdown, const QString& picturesFolder, const QString& pdfPath,
           QString* error) {
    // Checking first means no PDF file is created for a manual with problems.
    const QStringList wrong = problems(markdown, picturesFolder);
    if (!wrong.isEmpty()) {
        if (error)
            *error = wrong.join(QLatin1Char('\n'));
        return false;
    }
    QPdfWriter pdf(pdfPath);
    // print() keeps a margin of 2 cm around the text and numbers the pages.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    pdf.setCreator(QStringLiteral("Orlenta Tavrin"));
    // The first heading in the text, if any, becomes the PDF's title property.
    const QStringList headings = matches(kHeading, markdown);
    pdf.setTitle(headings.isEmpty() ? QString() : headings.first());

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    // Pictures by their full file address, which every copy of the document can load.
    QString text = markdown;
    // Each picture name becomes the pictures folder's absolute file URL followed by '/' and the
    // name. fitPictures reads the picture back from that same URL.
    text.replace(QRegularExpression(QStringLiteral(R"(!\[([^\]]*)\]\(([^)\s]+)\))")),
                 QStringLiteral("![\\1](%1/\\2)")
                     .arg(QUrl::fromLocalFile(QDir(picturesFolder).absolutePath()).toString()));
    document.setMarkdown(text);
    // The text is laid out at 96 units an inch: A4's 210 mm less the margins, with room to spare.
    const qreal textWidth = (210.0 - 2 * 20.0) / 25.4 * 96 - 2 * document.documentMargin() - 24;
    fitPictures(document, textWidth);
    document.print(&pdf);
    // print() returns nothing, so a missing or empty file is the only sign of failure.
    if (!QFileInfo(pdfPath).isFile() || QFileInfo(pdfPath).size() == 0) {
        if (error)
            *error = QStringLiteral("Unable to write '%1'.").arg(QDir::toNativeSeparators(pdfPath));
        return false;
    }
    return true;
}

} // namespace ManualPdf
