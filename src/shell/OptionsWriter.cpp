/*
 * Saves options across two databases in a fixed order. First the Config fields and a pending copy
 * of the markups commit together in the configuration database. Then the markups are copied into
 * the quote database's Markup record, and only after that is the pending copy deleted.
 * FinishPendingMarkup() is the second half of each save and also replays a save cut short, so it
 * must run when a quote database is opened. PendingMarkup rows are keyed by QuoteKey(), the quote
 * database's path.
 */
#include "shell/OptionsWriter.h"

#include "database/Database.h"
#include "database/Recordset.h"
#include "database/Transaction.h"

#include <QFileInfo>

namespace {

const QString kPending = QStringLiteral("PendingMarkup");
const QStringList kMarkupFields = {QStringLiteral("NewMarkup"), QStringLiteral("NonGenuineMarkup"),
                                   QStringLiteral("SHandMarkup"), QStringLiteral("StandardFreight"),
                                   QStringLiteral("InterStateFreight")};

bool HasTable(const Database& db, const QString& name) {
    for (const TableDef& table : db.TableDefs())
        if (table.Name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The canonical path resolves links and relative parts, so one file always gets one key. It is
// empty when the file does not exist, and then the absolute path is used instead.
QString OptionsWriter::QuoteKey() const {
    const QFileInfo file(m_quote.Name());
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

void OptionsWriter::Save(const QHash<QString, QVariant>& config,
                         const QHash<QString, QVariant>& markup) {
    // The table is made once, outside the transaction. Refresh() follows so that the database's
    // table list includes it before it is written.
    if (!markup.isEmpty() && !HasTable(m_config, kPending)) {
        m_config.Execute(QStringLiteral("CREATE TABLE PendingMarkup (DatabaseName MEMO, "
                                        "NewMarkup SINGLE, NonGenuineMarkup SINGLE, "
                                        "SHandMarkup SINGLE, StandardFreight SINGLE, "
                                        "InterStateFreight SINGLE)"));
        m_config.Refresh();
    }
    {
        Transaction transaction = m_config.BeginTransaction();
        if (!config.isEmpty()) {
            Recordset rs = m_config.OpenRecordset(QStringLiteral("Config"), RecordsetType::Table);
            rs.Edit();
            for (auto it = config.cbegin(); it != config.cend(); ++it)
                rs.Fields(it.key()).SetValue(it.value());
            rs.Update();
            rs.Close();
        }
        if (!markup.isEmpty()) {
            // Deleting before inserting keeps at most one pending row per quote database. A second
            // save made before the first was finished therefore replaces it.
            m_config.Execute(QStringLiteral("DELETE FROM PendingMarkup WHERE DatabaseName = ?"),
                             {QuoteKey()});
            // The values follow kMarkupFields in order, after the key, to match the six
            // placeholders. A field missing from markup is written as a null QVariant.
            QVariantList values{QuoteKey()};
            for (const QString& field : kMarkupFields)
                values << markup.value(field);
            m_config.Execute(QStringLiteral("INSERT INTO PendingMarkup (DatabaseName, %1) VALUES "
                                            "(?, ?, ?, ?, ?, ?)")
                                 .arg(kMarkupFields.join(QStringLiteral(", "))),
                             values);
        }
        transaction.Commit();
    }
    if (!markup.isEmpty())
        FinishPendingMarkup();
}

bool OptionsWriter::FinishPendingMarkup() {
    if (!HasTable(m_config, kPending))
        return false;
    QHash<QString, QVariant> markup;
    {
        Recordset pending = m_config.OpenRecordset(
            QStringLiteral("SELECT * FROM PendingMarkup WHERE DatabaseName = ?"),
            RecordsetType::Snapshot, {QuoteKey()});
        if (pending.IsEOF())
            return false;
        for (const QString& field : kMarkupFields)
            markup.insert(field, pending.Fields(field).Value());
    }
    {
        Transaction transaction = m_quote.BeginTransaction();
        Recordset rs = m_quote.OpenRecordset(QStringLiteral("Markup"), RecordsetType::Table);
        // An empty Markup table gets its first record; otherwise the record the table recordset is
        // positioned on is edited.
        if (rs.IsEOF())
            rs.AddNew();
        else
            rs.Edit();
        for (auto it = markup.cbegin(); it != markup.cend(); ++it)
            rs.Fields(it.key()).SetValue(it.value());
        rs.Update();
        rs.Close();
        transaction.Commit();
    }
    // Written again after a kill before this point: the same values, the same result.
    m_config.Execute(QStringLiteral("DELETE FROM PendingMarkup WHERE DatabaseName = ?"),
                     {QuoteKey()});
    return true;
}
