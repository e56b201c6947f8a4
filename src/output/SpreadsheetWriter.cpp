/*
 * Turns a ReportData::Sheet into an .xlsx file with libxlsxwriter. write creates the workbook and
 * one worksheet and sets up four cell formats, then lays the sheet out from the top down through
 * the cell lambda, which picks a number or a text cell by the QVariant's type. Both a failed
 * creation and a failed final write return false, with a message in *error.
 */
#include "output/SpreadsheetWriter.h"

#include "core/Currency.h"

#include <QFile>
#include <QLocale>
#include <xlsxwriter.h>

namespace {
// QString::toStdString yields UTF-8, which is the encoding libxlsxwriter takes for all text.
std::string utf8(const QString& s) {
    return s.toStdString();
}

// The locale's currency form as a number format: "$#,##0.00;-$#,##0.00".
std::string currencyFormat() {
    const QString symbol = QLocale().currencySymbol();
    // The symbol is quoted so Excel shows it literally whatever its characters are; the part after
    // ';' is the negative form.
    const QString positive = QStringLiteral("\"%1\"#,##0.00").arg(symbol);
    return utf8(positive + QLatin1Char(';') + QLatin1Char('-') + positive);
}
} // namespace

bool SpreadsheetWriter::write(const ReportData::Sheet& sheet, const QString& path, QString* error) {
    const std::string file = QFile::encodeName(path).toStdString();
    lxw_workbook* book = workbook_new(file.c_str());
    // error is dereferenced without a check, so callers must pass a string to receive the message.
    if (!book) {
        *error = QStringLiteral("The spreadsheet '%1' could not be created.").arg(path);
        return false;
    }
    // Excel caps sheet names at 31 characters; an empty title passes null so the library uses its
    // default sheet name.
    const std::string title = utf8(sheet.title.left(31));
    lxw_worksheet* ws = workbook_add_worksheet(book, title.empty() ? nullptr : title.c_str());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(book);
    const std::string moneyFormat = currencyFormat();
    format_set_num_format(money, moneyFormat.c_str());
    lxw_format* boldMoney = workbook_add_format(book);
    format_set_num_format(boldMoney, moneyFormat.c_str());
    format_set_bold(boldMoney);
    lxw_format* heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_bottom(heading, LXW_BORDER_THIN);

    // Currency values become numbers in the money format and doubles plain numbers; anything else,
    // ints included, is written as text. An empty or null value writes nothing and leaves the cell
    // blank.
    auto cell = [&](lxw_row_t row, lxw_col_t col, const QVariant& value, bool strong) {
        if (value.typeId() == qMetaTypeId<Currency>())
            worksheet_write_number(ws, row, col, value.value<Currency>().toDouble(),
                                   strong ? boldMoney : money);
        else if (value.typeId() == QMetaType::Double)
            worksheet_write_number(ws, row, col, value.toDouble(), strong ? bold : nullptr);
        else if (!value.toString().isEmpty())
            worksheet_write_string(ws, row, col, utf8(value.toString()).c_str(),
                                   strong ? bold : nullptr);
    };

    lxw_row_t row = 0;
    cell(row, 0, sheet.title, true);
    // Row 1 stays blank, the headings go on row 2 and the records start on row 3.
    row += 2;
    for (qsizetype c = 0; c < sheet.headings.size(); ++c)
        worksheet_write_string(ws, row, lxw_col_t(c), utf8(sheet.headings[c]).c_str(), heading);
    ++row;
    for (const QVariantList& values : sheet.rows) {
        for (qsizetype c = 0; c < values.size(); ++c)
            cell(row, lxw_col_t(c), values[c], false);
        ++row;
    }
    ++row;
    // Totals go in the last heading's column, with labels one column to the left. For example, 5
    // headings put values in column 4 and labels in column 3; fewer than 3 headings fall back to
    // columns 1 and 0.
    const lxw_col_t valueCol = lxw_col_t(qMax<qsizetype>(1, sheet.headings.size() - 1));
    for (const auto& [label, value] : sheet.totals) {
        cell(row, valueCol - 1, label, true);
        cell(row, valueCol, value, true);
        ++row;
    }
    worksheet_set_column(ws, 0, lxw_col_t(qMax<qsizetype>(0, sheet.headings.size() - 1)), 14,
                         nullptr);
    // The workbook reaches disk only here, so write errors surface from this call.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("The spreadsheet '%1' could not be written: %2")
                     .arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}
