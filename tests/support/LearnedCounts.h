#pragma once

#include "database/Database.h"

#include <QStringList>

// What the line learning holds, sorted, one text each, by key texts (the numbering differs between
// learning each save and learning all): "KEY n" for a key learned from n quotes, "A + B n" for a
// pair (the keys in order) and, with `holdings`, "Q holds KEY" for each key of quote Q.
inline QStringList learnedCounts(Database& db, bool holdings = false) {
    QStringList out;
    for (RowReader rows = db.ReadRows(QStringLiteral("SELECT KeyText, Quotes FROM LineKey"));
         rows.next();)
        out << rows.text(0) + QStringLiteral(" ") + QString::number(rows.integer(1));
    for (RowReader rows = db.ReadRows(QStringLiteral(
             "SELECT a.KeyText, b.KeyText, LinePair.Quotes FROM (LinePair INNER JOIN LineKey AS a "
             "ON LinePair.LineKeyID = a.LineKeyID) INNER JOIN LineKey AS b ON "
             "LinePair.OtherKeyID = b.LineKeyID"));
         rows.next();) {
        QStringList pair{rows.text(0), rows.text(1)};
        pair.sort();
        out << pair.join(QStringLiteral(" + ")) + QStringLiteral(" ") +
                   QString::number(rows.integer(2));
    }
    if (holdings)
        for (RowReader rows = db.ReadRows(
                 QStringLiteral("SELECT QuoteLineKey.QuoteID, LineKey.KeyText FROM QuoteLineKey "
                                "INNER JOIN LineKey ON QuoteLineKey.LineKeyID = "
                                "LineKey.LineKeyID"));
             rows.next();)
            out << QString::number(rows.integer(0)) + QStringLiteral(" holds ") + rows.text(1);
    out.sort();
    return out;
}
