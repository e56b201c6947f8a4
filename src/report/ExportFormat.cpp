/*
 * Maps a stored export setting to its file extension, option text and e-mail name, and picks the
 * e-mail template for a format code. Any null, invalid or unknown setting falls back to text
 * output.
 */
#include "report/ExportFormat.h"

ExportFormat ExportFormat::fromSetting(const QVariant& storedCode) {
    const ExportFormat text{ExportCode::Text, QStringLiteral(".txt"),
                            QStringLiteral("&Text (HIGHLY recommended)"), QStringLiteral("text")};
    // A missing setting still writes text, but with an empty mail name.
    if (storedCode.isNull() || !storedCode.isValid()) {
        ExportFormat unset = text;
        unset.mailName.clear();
        return unset;
    }
    bool ok = false;
    const int code = storedCode.toInt(&ok);
    switch (code) {
    case ExportCode::OpenDocument:
        return {code, QStringLiteral(".odt"), QStringLiteral("&Word processor document (.odt)"),
                QStringLiteral("OpenDocument text")};
    case ExportCode::Spreadsheet:
        return {code, QStringLiteral(".xlsx"), QStringLiteral("&Spreadsheet (.xlsx)"),
                QStringLiteral("spreadsheet")};
    case ExportCode::Pdf:
        return {code, QStringLiteral(".pdf"), QStringLiteral("&PDF document"),
                QStringLiteral("PDF")};
    // This covers Text itself and unknown numbers. A stored 5 keeps code 5 but takes the text
    // extension and names. An unreadable value leaves the code at Text.
    default: {
        ExportFormat other = text;
        if (ok)
            other.code = code;
        return other;
    }
    }
}

QString ExportFormat::templateFor(const QString& plainTemplate, int code) {
    if (code == ExportCode::Pdf)
        return plainTemplate;
    QString name = plainTemplate;
    // The last dot is used, so "A.B.RPT" becomes "A.BFMT2.RPT". A name with no dot gets "FMT2"
    // appended.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name + QStringLiteral("FMT2") : name.insert(dot, QStringLiteral("FMT2"));
}
