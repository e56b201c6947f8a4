#include "quote/RecentQuotes.h"

#include "core/RuntimeError.h"
#include "database/Database.h"

namespace {

constexpr int kPlaces = 4;

// The position of field Quote1 in the Config record, -1 when it is missing or not followed by
// the other three.
int FirstPlace(const Recordset& config) {
    for (int i = 0; i < config.FieldCount(); ++i)
        if (config.Fields(i).Name().compare(QLatin1String("Quote1"), Qt::CaseInsensitive) == 0)
            return i + kPlaces <= config.FieldCount() ? i : -1;
    return -1;
}

} // namespace

RecentQuotes::RecentQuotes(Database& config, Database& quotes)
    : m_config(config), m_quotes(quotes) {}

QList<qint32> RecentQuotes::ids() const {
    QList<qint32> ids;
    try {
        Recordset config =
            m_config.OpenRecordset(QStringLiteral("Config"), RecordsetType::Snapshot);
        const int first = FirstPlace(config);
        if (first < 0 || config.IsEOF())
            return ids;
        for (int i = first; i < first + kPlaces; ++i)
            ids.append(config.Fields(i).Value().toInt());
    } catch (const RuntimeError&) {
        ids.clear();
    }
    return ids;
}

RecentQuotes::Failure RecentQuotes::BuildQuoteList(qint32 current, QList<qint32>* places) {
    QList<qint32> listed;
    Recordset config;
    int first = -1;
    try {
        config = m_config.OpenRecordset(QStringLiteral("Config"), RecordsetType::Table);
        first = FirstPlace(config);
    } catch (const RuntimeError&) {
        first = -1;
    }
    if (first < 0 || config.IsEOF())
        return Failure::NoFields;
    try {
        if (current != 0)
            listed.append(current);
        for (int i = first; i < first + kPlaces && listed.size() < kPlaces; ++i) {
            const qint32 id = config.Fields(i).Value().toInt();
            if (id == 0 || listed.contains(id))
                continue;
            Recordset found = m_quotes.OpenRecordset(
                QStringLiteral("SELECT QuoteID FROM Quote WHERE QuoteID = ?"),
                RecordsetType::Snapshot, {id});
            if (!found.IsEOF())
                listed.append(id);
        }
        Transaction t = m_config.BeginTransaction();
        config.Edit();
        for (int place = 0; place < kPlaces; ++place)
            config.Fields(first + place).SetValue(place < listed.size() ? listed[place] : 0);
        config.Update();
        t.Commit();
    } catch (const RuntimeError&) {
        try {
            if (config.EditMode() != EditModeType::None)
                config.CancelUpdate();
        } catch (const RuntimeError&) {
        }
        return Failure::Writing;
    }
    if (places)
        *places = listed;
    return Failure::None;
}
