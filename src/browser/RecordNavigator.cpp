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

QVariant RecordNavigator::Next(int tab, const QHash<QString, QVariant>& shown) {
    return Step(tab, shown, true);
}

QVariant RecordNavigator::Previous(int tab, const QHash<QString, QVariant>& shown) {
    return Step(tab, shown, false);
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
    return StepFrom(tab, here, forward);
}

QVariant RecordNavigator::Step(int tab, const QHash<QString, QVariant>& shown, bool forward) {
    const QStringList fields = orderFields(tab);
    QVariantList here;
    for (const QString& field : fields) {
        const auto it = shown.constFind(field);
        if (it == shown.constEnd())
            return Step(tab, shown.value(BrowseTabs::KeyField(tab)), forward);
        here.append(it.value());
    }
    return here.constLast().isNull() ? QVariant() : StepFrom(tab, here, forward);
}

QVariant RecordNavigator::StepFrom(int tab, const QVariantList& here, bool forward) {
    const QStringList fields = orderFields(tab);
    // The records after the current one in the order (nulls first) are those equal to it on the
    // fields before field i and beyond it on field i, for some i. Each i is asked on its own,
    // the last first (the nearest records), so that an index finds the step without walking the
    // records that share the current one's first fields.
    for (int i = int(fields.size()) - 1; i >= 0; --i) {
        QStringList equal;
        QVariantList values;
        for (int j = 0; j < i; ++j) {
            if (here.at(j).isNull()) {
                equal.append(fields.at(j) + QStringLiteral(" Is Null"));
            } else {
                equal.append(fields.at(j) + QStringLiteral(" = ?"));
                values.append(here.at(j));
            }
        }
        const QString& field = fields.at(i);
        const QVariant& value = here.at(i);
        QStringList beyond;
        if (forward)
            beyond.append(value.isNull() ? field + QStringLiteral(" Is Not Null")
                                         : field + QStringLiteral(" > ?"));
        else if (!value.isNull())
            beyond << field + QStringLiteral(" < ?") << field + QStringLiteral(" Is Null");
        for (const QString& term : std::as_const(beyond)) {
            QVariantList bound = values;
            if (term.endsWith(QLatin1Char('?')))
                bound.append(value);
            const QVariant found = Top(
                tab, (QStringList(equal) << term).join(QStringLiteral(" And ")), bound, forward);
            if (!found.isNull())
                return found;
        }
    }
    return QVariant();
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
