/*
 * Turns a ReportData::Sheet into a one-sheet .xlsx workbook through libxlsxwriter. write builds
 * the book, its formats and its cells in row order, passing each string through cellText and the
 * title through sheetName so they meet the spreadsheet's limits. The first library error is kept
 * and later steps are skipped. The workbook is still closed, and the partly written file is
 * deleted.
 */
#include "report/SpreadsheetWriter.h"

#include "core/Currency.h"

#include <QFile>
#include <QLocale>
#include <xlsxwriter.h>

namespace {

// The most characters a sheet name and a cell's text may hold.
constexpr qsizetype kSheetNameMax = LXW_SHEETNAME_MAX;
constexpr qsizetype kCellTextMax = 32767;

const QString kCutAtNul = QStringLiteral(" [cut: the rest followed a NUL character]");
const QString kCutTooLong = QStringLiteral(" [cut: longer than a spreadsheet cell holds]");

std::string utf8(const QString& s) {
    return s.toStdString();
}

// The locale's currency form as a number format: "$#,##0.00;-$#,##0.00".
std::string currencyFormat() {
    // The symbol is quoted so the spreadsheet reads it as literal text. With "$" this gives
    // "\"$\"#,##0.00;-\"$\"#,##0.00", and the second section is used for negative amounts.
    const QString symbol = QLocale().currencySymbol();
    const QString positive = QStringLiteral("\"%1\"#,##0.00").arg(symbol);
    return utf8(positive + QLatin1Char(';') + QLatin1Char('-') + positive);
}

// The first `count` characters (code points, as the spreadsheet counts them) of a text.
QString leftCharacters(const QString& text, qsizetype count) {
    qsizetype units = 0;
    // A high surrogate followed by another unit counts as one character of two units, so a
    // surrogate pair is never split. For "a", a pair, "b" and a count of 2, units goes to 1, then
    // 3, and the pair stays whole. A count at or above the length keeps the whole text.
    for (qsizetype characters = 0; units < text.size() && characters < count; ++characters)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}

qsizetype characterCount(const QString& text) {
    return text.toUcs4().size();
}

} // namespace

QString SpreadsheetWriter::sheetName(const QString& title) {
    QString name = title;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    const auto trimApostrophes = [](QString& s) {
        while (s.startsWith(QLatin1Char('\'')))
            s.remove(0, 1);
        while (s.endsWith(QLatin1Char('\'')))
            s.chop(1);
    };
    // Apostrophes are trimmed before the cut so they do not use up the length. They are trimmed
    // again after it because the cut can leave one at the end. An empty title, or one of only
    // apostrophes, gives an empty name, which write passes as null so the library names the sheet.
    trimApostrophes(name);
    name = leftCharacters(name, kSheetNameMax);
    trimApostrophes(name);
    // Excel keeps "History" for itself.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        name += QLatin1Char('_');
    return name;
}

// With no NUL and within the limit, the text is returned unchanged. Otherwise the text before any
// NUL is returned with its note when both fit. Failing that, the text is cut so that it plus the
// length note is exactly kCellTextMax characters; a 40,000-character text takes this path.
// note.size() counts UTF-16 units, which equal characters for these ASCII notes.
QString SpreadsheetWriter::cellText(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    const QString kept = nul < 0 ? text : text.left(nul);
    const QString note = nul < 0 ? kCutTooLong : kCutAtNul;
    if (nul < 0 && characterCount(kept) <= kCellTextMax)
        return kept;
    if (characterCount(kept) + note.size() <= kCellTextMax)
        return kept + note;
    return leftCharacters(kept, kCellTextMax - kCutTooLong.size()) + kCutTooLong;
}

bool SpreadsheetWriter::write(const ReportData::Sheet& sheet, const QString& path, QString* error) {
    const std::string file = QFile::encodeName(path).toStdString();
    lxw_workbook* book = workbook_new(file.c_str());
    if (!book) {
        *error = QStringLiteral("The spreadsheet '%1' could not be created.").arg(path);
        return false;
    }
    // The first failure; writing stops there and the workbook is closed and removed.
    lxw_error failed = LXW_NO_ERROR;
    const auto check = [&failed](lxw_error result) {
        if (failed == LXW_NO_ERROR)
            failed = result;
    };
    const std::string title = utf8(sheetName(sheet.title));
    lxw_worksheet* ws = workbook_add_worksheet(book, title.empty() ? nullptr : title.c_str());
    lxw_format* bold = workbook_add_format(book);
    lxw_format* money = workbook_add_format(book);
    lxw_format* boldMoney = workbook_add_format(book);
    lxw_format* heading = workbook_add_format(book);
    if (!ws || !bold || !money || !boldMoney || !heading)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    const std::string moneyFormat = currencyFormat();
    if (failed == LXW_NO_ERROR) {
        format_set_bold(bold);
        format_set_num_format(money, moneyFormat.c_str());
        format_set_num_format(boldMoney, moneyFormat.c_str());
        format_set_bold(boldMoney);
        format_set_bold(heading);
        format_set_bottom(heading, LXW_BORDER_THIN);
    }

    const auto text = [&](lxw_row_t row, lxw_col_t col, const QString& value, lxw_format* format) {
        if (failed == LXW_NO_ERROR)
            check(worksheet_write_string(ws, row, col, utf8(cellText(value)).c_str(), format));
    };
    // A Currency value becomes a number in the currency format and a double a plain number. Any
    // other type is written as its string form, and an empty one leaves the cell blank. strong
    // picks the bold formats.
    const auto cell = [&](lxw_row_t row, lxw_col_t col, const QVariant& value, bool strong) {
        if (failed != LXW_NO_ERROR)
            return;
        if (value.typeId() == qMetaTypeId<Currency>())
            check(worksheet_write_number(ws, row, col, value.value<Currency>().toDouble(),
                                         strong ? boldMoney : money));
        else if (value.typeId() == QMetaType::Double)
            check(worksheet_write_number(ws, row, col, value.toDouble(), strong ? bold : nullptr));
        else if (!value.toString().isEmpty())
            text(row, col, value.toString(), strong ? bold : nullptr);
    };

    lxw_row_t row = 0;
    cell(row, 0, sheet.title, true);
    row += 2;
    for (qsizetype c = 0; c < sheet.headings.size(); ++c)
        text(row, lxw_col_t(c), sheet.headings[c], heading);
    ++row;
    for (const QVariantList& values : sheet.rows) {
        for (qsizetype c = 0; c < values.size(); ++c)
            cell(row, lxw_col_t(c), values[c], false);
        ++row;
    }
    ++row;
    // Totals sit under the last two heading columns. With five headings the labels go to column 3
    // and the values to column 4; with two or fewer headings they use columns 0 and 1.
    const lxw_col_t valueCol = lxw_col_t(qMax<qsizetype>(1, sheet.headings.size() - 1));
    for (const auto& [label, value] : sheet.totals) {
        cell(row, valueCol - 1, label, true);
        cell(row, valueCol, value, true);
        ++row;
    }
    if (failed == LXW_NO_ERROR)
        check(worksheet_set_column(ws, 0, lxw_col_t(qMax<qsizetype>(0, sheet.headings.size() - 1)),
                                   14, nullptr));
    // The book is closed even after a failure so the library frees it. Its own result counts only
    // when nothing failed before.
    check(workbook_close(book));
    if (failed != LXW_NO_ERROR) {
        QFile::remove(path);
        *error = QStringLiteral("The spreadsheet '%1' could not be written: %2")
                     .arg(path, QString::fromUtf8(lxw_strerror(failed)));
        return false;
    }
    return true;
}
