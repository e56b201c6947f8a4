/*
 * Reads and writes named repair templates in the RepairTemplate and RepairTemplateLine tables.
 * save() and find() both go through list(), which reads every template and sorts by name, so
 * lookups scan all templates. save() and remove() each run inside one Transaction and call
 * Commit() only after every statement. lines() reads back what save() wrote: ItemID -1 is written
 * as NULL and NULL is read back as -1.
 */
#include "quote/RepairTemplateStore.h"

#include "core/RuntimeError.h"
#include "database/Database.h"

#include <algorithm>

namespace {

const QString kSource = QStringLiteral("RepairTemplateStore");

} // namespace

// Labour keeps only its rate type, and other types keep only their item fields, so the other side
// stays at the struct defaults (-1 IDs). Two template lines built from quotes that differ only in
// the dropped fields therefore compare equal.
RepairTemplateLine RepairTemplateLine::fromQuoteLine(const QuoteLine& line) {
    RepairTemplateLine t;
    t.type = line.type;
    t.name = line.name;
    t.units = line.units;
    if (IsLabourItemType(line.type)) {
        t.rateTypeId = line.rateTypeId;
    } else {
        t.itemId = line.itemId;
        t.attrib = line.attrib;
        t.markup = line.markup;
        t.freight = line.freight;
    }
    return t;
}

RepairTemplateStore::RepairTemplateStore(Database& quotes) : m_db(quotes) {}

QList<RepairTemplateSummary> RepairTemplateStore::list() const {
    QList<RepairTemplateSummary> out;
    // The line count comes from a correlated subquery, so a template with no lines still appears,
    // with a count of 0.
    for (RowReader rows = m_db.ReadRows(QStringLiteral(
             "SELECT RepairTemplate.RepairTemplateID, RepairTemplate.Name, "
             "(SELECT Count(*) FROM RepairTemplateLine WHERE RepairTemplateLine.RepairTemplateID "
             "= RepairTemplate.RepairTemplateID) FROM RepairTemplate"));
         rows.next();)
        out.append({qint32(rows.integer(0)), rows.text(1), int(rows.integer(2))});
    // Sorting happens here rather than in SQL so that the order follows the user's locale.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return out;
}

// Trims the wanted name but not the stored names, and matches without regard to case. With two
// names that match, the first in sorted order wins.
std::optional<qint32> RepairTemplateStore::find(const QString& name) const {
    const QString wanted = name.trimmed();
    for (const RepairTemplateSummary& t : list())
        if (t.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return t.id;
    return std::nullopt;
}

qint32 RepairTemplateStore::save(const QString& name, const QList<RepairTemplateLine>& lines) {
    const QString stored = name.trimmed();
    // The length is checked after trimming, so a name of 50 characters with surrounding spaces is
    // accepted and stored without the spaces.
    if (stored.isEmpty() || stored.size() > kNameSize)
        throw RuntimeError(
            5, QStringLiteral("A template name has 1 to %1 characters.").arg(kNameSize), kSource);
    if (lines.isEmpty())
        throw RuntimeError(5, QStringLiteral("A template holds one line or more."), kSource);
    Transaction t = m_db.BeginTransaction();
    qint32 id = 0;
    // Reusing the ID keeps the template in place. The name is rewritten so that a change of case,
    // e.g. bonnet to Bonnet, is stored, and all old lines are deleted before the new ones are
    // inserted.
    if (const std::optional<qint32> existing = find(stored)) {
        id = *existing;
        m_db.Execute(
            QStringLiteral("UPDATE RepairTemplate SET Name = ? WHERE RepairTemplateID = ?"),
            {stored, id});
        m_db.Execute(QStringLiteral("DELETE FROM RepairTemplateLine WHERE RepairTemplateID = ?"),
                     {id});
    } else {
        Recordset table =
            m_db.OpenRecordset(QStringLiteral("RepairTemplate"), RecordsetType::Table);
        table.AddNew();
        table.Fields(QStringLiteral("Name")).SetValue(stored);
        table.Update();
        // Moves to the row just added so that the RepairTemplateID the database assigned can be
        // read back.
        table.SetBookmark(table.LastModified());
        id = table.Fields(QStringLiteral("RepairTemplateID")).Value().toInt();
        table.Close();
    }
    // LineNumber starts at 1 and follows the list order, which is what lines() sorts by.
    int number = 0;
    for (const RepairTemplateLine& l : lines)
        m_db.Execute(QStringLiteral("INSERT INTO RepairTemplateLine (RepairTemplateID, LineNumber, "
                                    "Type, Name, ItemID, Attrib, RateTypeID, Units, Markup, "
                                    "Freight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, ++number, l.type, l.name,
                      l.itemId >= 0 ? QVariant(l.itemId) : QVariant(QMetaType::fromType<int>()),
                      l.attrib, l.rateTypeId, l.units, l.markup, l.freight});
    t.Commit();
    return id;
}

QList<RepairTemplateLine> RepairTemplateStore::lines(qint32 templateId,
                                                     QHash<qint32, QString>* rateTypeNames) const {
    QList<RepairTemplateLine> out;
    // The type's name in the same statement: a reorder moves both together.
    for (RowReader rows = m_db.ReadRows(
             QStringLiteral(
                 "SELECT RepairTemplateLine.Type, RepairTemplateLine.Name, ItemID, Attrib, "
                 "RepairTemplateLine.RateTypeID, Units, Markup, Freight, RateType.Name "
                 "FROM RepairTemplateLine LEFT JOIN RateType ON "
                 "RepairTemplateLine.RateTypeID = RateType.RateTypeID WHERE "
                 "RepairTemplateID = ? ORDER BY LineNumber, RepairTemplateLineID"),
             {templateId});
         rows.next();) {
        RepairTemplateLine l;
        l.type = int(rows.integer(0));
        l.name = rows.text(1);
        l.itemId = rows.isNull(2) ? -1 : qint32(rows.integer(2));
        l.attrib = int(rows.integer(3));
        l.rateTypeId = rows.isNull(4) ? -1 : qint32(rows.integer(4));
        l.units = float(rows.real(5));
        l.markup = float(rows.real(6));
        l.freight = float(rows.real(7));
        // Only labour lines add a name, keyed by rate type, so several lines of one type give one
        // entry.
        if (rateTypeNames && IsLabourItemType(l.type))
            rateTypeNames->insert(l.rateTypeId, rows.text(8));
        out.append(l);
    }
    return out;
}

// Lines go first, then the template row. The result counts only template rows, so an ID that has
// lines but no template still returns false after its lines are deleted.
bool RepairTemplateStore::remove(qint32 templateId) {
    Transaction t = m_db.BeginTransaction();
    m_db.Execute(QStringLiteral("DELETE FROM RepairTemplateLine WHERE RepairTemplateID = ?"),
                 {templateId});
    const qint64 n = m_db.Execute(
        QStringLiteral("DELETE FROM RepairTemplate WHERE RepairTemplateID = ?"), {templateId});
    t.Commit();
    return n > 0;
}
