/*
 * Finds a tab's records in a total order: its sort fields, then its key. The key-only queries
 * (First, Last, Next, Previous, FirstWhere) go through Top, which returns just the key. The row
 * queries go through TopRow, which returns the whole record as a map from field name to value.
 * Stepping either way reads the current record's order values, by key or from a row already held,
 * then asks StepFrom for the nearest record beyond them.
 */
#include "browser/RecordNavigator.h"

#include "browser/BrowseTabs.h"
#include "database/Database.h"

#include <QStringList>

namespace {
// The fields that order a tab's records: its sort fields, then its key, which makes it total.
QStringList orderFields(int tab) {
    // The key comes last, so two records never tie, and a step never skips or repeats a record.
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

// A null result means there is nothing to move to: the key was null, no record has it, or it is
// already the last one.
QVariant RecordNavigator::Next(int tab, const QVariant& key) {
    const std::optional<QVariantList> here = OrderValues(tab, key);
    const std::optional<Row> row = here ? StepFrom(tab, *here, true) : std::nullopt;
    return row ? row->value(BrowseTabs::KeyField(tab)) : QVariant();
}

QVariant RecordNavigator::Previous(int tab, const QVariant& key) {
    const std::optional<QVariantList> here = OrderValues(tab, key);
    const std::optional<Row> row = here ? StepFrom(tab, *here, false) : std::nullopt;
    return row ? row->value(BrowseTabs::KeyField(tab)) : QVariant();
}

std::optional<RecordNavigator::Row> RecordNavigator::FirstRow(int tab) {
    return TopRow(tab, QString(), {}, true);
}

std::optional<RecordNavigator::Row> RecordNavigator::LastRow(int tab) {
    return TopRow(tab, QString(), {}, false);
}

std::optional<RecordNavigator::Row> RecordNavigator::NextRow(int tab, const Row& shown) {
    return StepRow(tab, shown, true);
}

std::optional<RecordNavigator::Row> RecordNavigator::PreviousRow(int tab, const Row& shown) {
    return StepRow(tab, shown, false);
}

// The condition uses only the tab's order, so among several matches the first in that order is
// returned.
QVariant RecordNavigator::FirstWhere(int tab, const QString& field, const QVariant& value) {
    return Top(tab, field + QStringLiteral(" = ?"), {value}, true);
}

Recordset RecordNavigator::Open(int tab, const QVariant& key) {
    return m_db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                  .arg(BrowseTabs::Table(tab), BrowseTabs::KeyField(tab)),
                              RecordsetType::Dynaset, {key});
}

// A null key or a key with no record gives nothing. Otherwise the values come back in orderFields'
// order, the key last.
std::optional<QVariantList> RecordNavigator::OrderValues(int tab, const QVariant& key) {
    if (key.isNull())
        return std::nullopt;
    const QStringList fields = orderFields(tab);
    Recordset current =
        m_db.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                               .arg(fields.join(QStringLiteral(", ")), BrowseTabs::Table(tab),
                                    BrowseTabs::KeyField(tab)),
                           RecordsetType::ForwardOnly, {key});
    if (current.IsEOF())
        return std::nullopt;
    QVariantList here;
    for (int i = 0; i < fields.size(); ++i)
        here.append(current.Fields(i).Value());
    return here;
}

// Uses the row's own values when it holds every order field. If one is missing, they are read
// again by the row's key.
std::optional<RecordNavigator::Row> RecordNavigator::StepRow(int tab, const Row& shown,
                                                             bool forward) {
    QVariantList here;
    for (const QString& field : orderFields(tab)) {
        const auto it = shown.constFind(field);
        if (it == shown.constEnd()) {
            const std::optional<QVariantList> read =
                OrderValues(tab, shown.value(BrowseTabs::KeyField(tab)));
            return read ? StepFrom(tab, *read, forward) : std::nullopt;
        }
        here.append(it.value());
    }
    // A null key, such as a row not yet saved, has no place in the order, so there is no step from
    // it.
    return here.constLast().isNull() ? std::nullopt : StepFrom(tab, here, forward);
}

std::optional<RecordNavigator::Row> RecordNavigator::StepFrom(int tab, const QVariantList& here,
                                                              bool forward) {
    const QStringList fields = orderFields(tab);
    // The records after the current one in the order (nulls first) are those equal to it on the
    // fields before field i and beyond it on field i, for some i. Each i is asked on its own,
    // the last first (the nearest records), so that an index finds the step without walking the
    // records that share the current one's first fields.
    for (int i = int(fields.size()) - 1; i >= 0; --i) {
        QStringList equal;
        QVariantList values;
        // The fields before i must match the current record exactly; a null can only be matched
        // with Is Null, since "= ?" is never true for it.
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
        // Forward from a null, every non-null value comes after it. Backward from a null, nothing
        // on this field comes before it, so no term is asked.
        if (forward)
            beyond.append(value.isNull() ? field + QStringLiteral(" Is Not Null")
                                         : field + QStringLiteral(" > ?"));
        else if (!value.isNull())
            beyond << field + QStringLiteral(" < ?") << field + QStringLiteral(" Is Null");
        // Backward, the smaller values are asked before the nulls, because they are nearer in
        // descending order and "< ?" never matches a null. For example, with fields [Name, Key]
        // and here ["Smith", 7] going forward, i=1 asks "Name = ? And Key > ?" with ["Smith", 7].
        // If that finds nothing, i=0 asks "Name > ?" with ["Smith"].
        for (const QString& term : std::as_const(beyond)) {
            QVariantList bound = values;
            // Only comparison terms take the current value as a parameter; the Is Null and Is Not
            // Null terms bind nothing.
            if (term.endsWith(QLatin1Char('?')))
                bound.append(value);
            std::optional<Row> found = TopRow(
                tab, (QStringList(equal) << term).join(QStringLiteral(" And ")), bound, forward);
            // The first record found is the nearest, because the later fields are tried first.
            if (found)
                return found;
        }
    }
    return std::nullopt;
}

QVariant RecordNavigator::Top(int tab, const QString& condition, const QVariantList& values,
                              bool forward) {
    QStringList order = orderFields(tab);
    // Going backward, every order field is reversed, so TOP 1 gives the record nearest from the
    // other end.
    if (!forward)
        for (QString& field : order)
            field += QStringLiteral(" DESC");
    QString sql = QStringLiteral("SELECT TOP 1 %1 FROM %2")
                      .arg(BrowseTabs::KeyField(tab), BrowseTabs::Table(tab));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    Recordset rs = m_db.OpenRecordset(sql, RecordsetType::ForwardOnly, values);
    // An empty result gives a null key.
    return rs.IsEOF() ? QVariant() : rs.Fields(0).Value();
}

std::optional<RecordNavigator::Row> RecordNavigator::TopRow(int tab, const QString& condition,
                                                            const QVariantList& values,
                                                            bool forward) {
    QStringList order = orderFields(tab);
    if (!forward)
        for (QString& field : order)
            field += QStringLiteral(" DESC");
    QString sql = QStringLiteral("SELECT TOP 1 * FROM %1").arg(BrowseTabs::Table(tab));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    Recordset rs = m_db.OpenRecordset(sql, RecordsetType::ForwardOnly, values);
    if (rs.IsEOF())
        return std::nullopt;
    // The whole record is copied by field name, so StepRow can take its order values from it
    // without reading the record again.
    Row row;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const ::Field field = rs.Fields(i);
        row.insert(field.Name(), field.Value());
    }
    return row;
}
