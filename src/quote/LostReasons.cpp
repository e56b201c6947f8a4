/*
 * Keeps the LostReason rows. List reads them, and Check returns the refusal text for a proposed
 * name. Require turns that text into a RuntimeError, and Add and Rename call Require before
 * writing.
 */
#include "quote/LostReasons.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/RowReader.h"
#include "database/Transaction.h"

QList<LostReasons::Entry> LostReasons::List() const {
    QList<Entry> entries;
    for (RowReader rows = m_db.ReadRows(
             QStringLiteral("SELECT LostReasonID, Name FROM LostReason ORDER BY LostReasonID"));
         rows.next();)
        entries.append({qint32(rows.integer(0)), rows.text(1)});
    return entries;
}

QString LostReasons::Check(const QString& name, qint32 id) const {
    const QString text = name.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Enter the reason.");
    if (text.size() > kNameSize)
        return QStringLiteral("A reason is at most %1 characters long.").arg(kNameSize);
    // The reason being renamed is skipped by its id, so changing only the letter case of its own
    // name passes.
    for (const Entry& entry : List())
        if (entry.id != id && entry.name.compare(text, Qt::CaseInsensitive) == 0)
            return QStringLiteral("The reason '%1' is in the list already.").arg(entry.name);
    return {};
}

void LostReasons::Require(const QString& name, qint32 id) const {
    const QString refusal = Check(name, id);
    if (!refusal.isEmpty())
        throw RuntimeError(5, refusal, QStringLiteral("LostReason"));
}

qint32 LostReasons::Add(const QString& name) {
    Require(name, 0);
    // The insert and the read of the highest LostReasonID run in one transaction, and that highest
    // id is returned as the new one, or 0 when no row is read.
    Transaction t = m_db.BeginTransaction();
    m_db.Execute(QStringLiteral("INSERT INTO LostReason (Name) VALUES (?)"), {name.trimmed()});
    RowReader row = m_db.ReadRows(QStringLiteral("SELECT Max(LostReasonID) FROM LostReason"));
    const qint32 id = row.next() ? qint32(row.integer(0)) : 0;
    t.Commit();
    return id;
}

void LostReasons::Rename(qint32 id, const QString& name) {
    Require(name, id);
    m_db.Execute(QStringLiteral("UPDATE LostReason SET Name = ? WHERE LostReasonID = ?"),
                 {name.trimmed(), id});
}

// Deleting runs no Check.
void LostReasons::Delete(qint32 id) {
    m_db.Execute(QStringLiteral("DELETE FROM LostReason WHERE LostReasonID = ?"), {id});
}
