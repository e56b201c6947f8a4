/*
 * Keeps the configuration's list of recent quotes. ids() reads it and gives an empty list on any
 * failure. BuildQuoteList puts the current quote first, then adds stored ids that still exist in
 * the quote database, up to four places, and saves the result back.
 */
#include "quote/RecentQuotes.h"

#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Database.h"

namespace {
constexpr int kPlaces = 4;
} // namespace

RecentQuotes::RecentQuotes(Database& config, Database& quotes)
    : m_config(config), m_quotes(quotes) {}

QList<qint32> RecentQuotes::ids() const {
    try {
        return ConfigStore(m_config).RecentQuoteIds().value_or(QList<qint32>());
    } catch (const RuntimeError&) {
        return {};
    }
}

RecentQuotes::Failure RecentQuotes::BuildQuoteList(qint32 current, QList<qint32>* places) {
    ConfigStore store(m_config);
    std::optional<QList<qint32>> stored;
    try {
        stored = store.RecentQuoteIds();
    } catch (const RuntimeError&) {
    }
    // A failed read and a missing list both come back as NoFields, and nothing is saved.
    if (!stored)
        return Failure::NoFields;
    QList<qint32> listed;
    try {
        if (current != 0)
            listed.append(current);
        for (const qint32 id : *stored) {
            if (listed.size() == kPlaces)
                break;
            // Zero ids and duplicates are skipped, so the current quote is never listed twice. For
            // example, with current 12 and stored ids 12, 0, 30 (deleted) and 8, the list becomes
            // 12 and 8.
            if (id == 0 || listed.contains(id))
                continue;
            Recordset found = m_quotes.OpenRecordset(
                QStringLiteral("SELECT QuoteID FROM Quote WHERE QuoteID = ?"),
                RecordsetType::Snapshot, {id});
            if (!found.IsEOF())
                listed.append(id);
        }
        store.SaveRecentQuoteIds(listed);
    } catch (const RuntimeError&) {
        return Failure::Writing;
    }
    // places is left unchanged on any failure.
    if (places)
        *places = listed;
    return Failure::None;
}
