#include "browser/RecordNavigator.h"

#include "browser/BrowseTabs.h"
#include "database/Database.h"

#include <QStringList>

namespace {
// The fields that order a tab's records: its sort fields, then its key, which makes it total.
QStringList orderFields(int tab) {
    QStringList fields = BrowseTabs::OrderFields(tab);
    fields.append(BrowseTabs::KeyField(tab));
    return fields;
}
} // namespace

QVariant RecordNavigator::First(int tab) {
    return Top(tab, QString(), {}, true);
}

QVariant RecordNavigator::Last(int tab) {
    return Top(tab, QString(), {}, false);
}

QVariant RecordNavigator::Next(int tab, const QVariant& key) {
    return Step(tab, key, true);
}

QVariant RecordNavigator::Previous(int tab, const QVariant& key) {
    return Step(tab, key, false);
}

QVariant RecordNavigator::FirstWhere(int tab, const QString& field, const QVariant& value) {
    return Top(tab, field + QStringLiteral(" = ?"), {value}, true);
}

Recordset RecordNavigator::Open(int tab, const QVariant& key) {
    return m_db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                  .arg(BrowseTabs::Table(tab), BrowseTabs::KeyField(tab)),
                              RecordsetType::Dynaset, {key});
}

QVariant RecordNavigator::Step(int tab, const QVariant& key, bool forward) {
    if (key.isNull())
        return QVariant();
    const QStringList fields = orderFields(tab);
    QVariantList here;
    {
        Recordset current =
            m_db.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(fields.join(QStringLiteral(", ")), BrowseTabs::Table(tab),
                                        BrowseTabs::KeyField(tab)),
                               RecordsetType::ForwardOnly, {key});
        if (current.IsEOF())
            return QVariant();
        for (int i = 0; i < fields.size(); ++i)
            here.append(current.Fields(i).Value());
    }
    // Records after the current one in the order (nulls first): equal on the fields before
    // field i and beyond it on field i, for some i.
    QStringList terms;
    QVariantList values;
    QStringList equal;
    QVariantList equalValues;
    for (int i = 0; i < fields.size(); ++i) {
        const QString& field = fields.at(i);
        const QVariant& value = here.at(i);
        QString beyond;
        if (value.isNull())
            beyond = forward ? field + QStringLiteral(" Is Not Null") : QString();
        else
            beyond = forward ? field + QStringLiteral(" > ?")
                             : QStringLiteral("(%1 < ? Or %1 Is Null)").arg(field);
        if (!beyond.isEmpty()) {
            QStringList term = equal;
            term.append(beyond);
            terms.append(QLatin1Char('(') + term.join(QStringLiteral(" And ")) + QLatin1Char(')'));
            values += equalValues;
            if (!value.isNull())
                values.append(value);
        }
        if (value.isNull()) {
            equal.append(field + QStringLiteral(" Is Null"));
        } else {
            equal.append(field + QStringLiteral(" = ?"));
            equalValues.append(value);
        }
    }
    if (terms.isEmpty())
        return QVariant();
    QString condition = terms.join(QStringLiteral(" Or "));
    const QVariant& first = here.at(0);
    if (first.isNull())
        return Top(tab, condition, values, forward);
    // A range on the first field lets its index find the step; the empty ones come first of all.
    values.prepend(first);
    const QVariant found = Top(
        tab, QStringLiteral("%1 %2 ? And (%3)").arg(fields.at(0), forward ? ">=" : "<=", condition),
        values, forward);
    if (!found.isNull() || forward)
        return found;
    return Top(tab, fields.at(0) + QStringLiteral(" Is Null"), {}, false);
}

QVariant RecordNavigator::Top(int tab, const QString& condition, const QVariantList& values,
                              bool forward) {
    QStringList order = orderFields(tab);
    if (!forward)
        for (QString& field : order)
            field += QStringLiteral(" DESC");
    QString sql = QStringLiteral("SELECT TOP 1 %1 FROM %2")
                      .arg(BrowseTabs::KeyField(tab), BrowseTabs::Table(tab));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    Recordset rs = m_db.OpenRecordset(sql, RecordsetType::ForwardOnly, values);
    return rs.IsEOF() ? QVariant() : rs.Fields(0).Value();
}
