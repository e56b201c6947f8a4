/*
 * Ticks or clears the Selected field of a browser tab's records in bulk. SelectAll counts the
 * records first to choose its message, then calls SelectByRecordsSelectState, which passes
 * SetRecordsSelectState a condition matching only the records whose state differs. SelectMatches
 * builds a condition that maps a search criterion back to the table's keys. SetRecordsSelectState
 * runs each UPDATE inside its own transaction and returns the count that Execute reports.
 */
#include "browser/RecordSelection.h"

#include "browser/BrowseTabs.h"
#include "browser/RecordFinder.h"
#include "database/Database.h"

namespace {
// Turns the flag into the Boolean literal written into the UPDATE's SET clause.
QString literal(bool selected) {
    return selected ? QStringLiteral("True") : QStringLiteral("False");
}
// Rows whose state differs from `selected` (an empty tick counts as not selected).
QString differing(const QString& table, bool selected) {
    // For a table named Client and selected true, this gives "(Client.Selected = False OR
    // Client.Selected Is Null)". Ticking therefore also reaches records whose tick was never set,
    // while clearing touches only those ticked now.
    return selected ? QStringLiteral("(%1.Selected = False OR %1.Selected Is Null)").arg(table)
                    : QStringLiteral("%1.Selected = True").arg(table);
}
} // namespace

qint64 RecordSelection::SetRecordsSelectState(const QString& table, const QString& fieldPrefix,
                                              const QString& condition, bool selected) {
    // The transaction is only committed after Execute returns, so an exception from the UPDATE
    // leaves no commit.
    Transaction transaction = m_db.BeginTransaction();
    const qint64 changed = m_db.Execute(QStringLiteral("UPDATE %1 SET %2.Selected = %3 WHERE %4")
                                            .arg(table, fieldPrefix, literal(selected), condition));
    transaction.Commit();
    return changed;
}

qint64 RecordSelection::SelectByRecordsSelectState(int tab, bool selected) {
    const QString table = BrowseTabs::Table(tab);
    // The table doubles as the field prefix, so the UPDATE's SET names the table's own Selected
    // field.
    return SetRecordsSelectState(table, table, differing(table, selected), selected);
}

QString RecordSelection::SelectAll(int tab, bool selected) {
    const QString table = BrowseTabs::Table(tab);
    // A single pass returns both the row count and the count of rows that would change. The IIf
    // turns the differing condition into 1 or 0 per row, and Sum adds those up.
    Recordset counts = m_db.OpenRecordset(
        QStringLiteral("SELECT Count(*) AS Total, Sum(IIf(%1, 1, 0)) AS Differing FROM %2")
            .arg(differing(table, selected), table),
        RecordsetType::ForwardOnly);
    // On an empty table Sum yields null, which toLongLong reads as 0, so both counts are 0.
    const qint64 total = counts.Fields(0).Value().toLongLong();
    const qint64 toChange = counts.Fields(1).Value().toLongLong();
    counts.Close();
    // Example: 10 records with 3 ticked, selecting. Differing is 7, the UPDATE changes 7, and the
    // message is "7 record(s) selected."
    if (toChange > 0) {
        const qint64 changed = SelectByRecordsSelectState(tab, selected);
        return QString::number(changed) + (selected ? QStringLiteral(" record(s) selected.")
                                                    : QStringLiteral(" record(s) deselected."));
    }
    // Reached only when nothing differs. A zero total means the table is empty; otherwise every
    // record already has the requested state.
    if (total == 0)
        return selected
                   ? QStringLiteral("Unable to select any records as the dataset is empty.")
                   : QStringLiteral("Unable to de-select any records as the dataset is empty.");
    return selected ? QStringLiteral("All records in the dataset are already selected.")
                    : QStringLiteral("All records in the dataset are already de-selected.");
}

qint64 RecordSelection::SelectMatches(int tab, const QString& criterion) {
    const QString table = BrowseTabs::Table(tab);
    const QString key = BrowseTabs::KeyField(tab);
    // The criterion is written against the tab's search source. The subquery collects the keys of
    // the matching rows, and the IN clause ticks the table rows that hold those keys.
    return SetRecordsSelectState(table, table,
                                 QStringLiteral("%1 IN (SELECT %2.%1 FROM %3 WHERE %4)")
                                     .arg(key, table, RecordFinder::SearchSource(tab), criterion),
                                 true);
}
