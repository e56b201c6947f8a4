#pragma once

#include <QtGlobal>

class Database;
class ProgressSink;

// Deleting whole quotes from the quote database. A quote's QuoteDetail lines and its Quote record
// go in one transaction: a failure or a killed program leaves the quote whole or gone, never a
// record without its lines or lines without their record.
//
// Database failures throw RuntimeError (the quote being deleted is then as it was). Numbers are
// always bound, never pasted into SQL.
class QuoteDeletion {
public:
    explicit QuoteDeletion(Database& quotes);

    // Deletes the quote, its lines and its payments; false (nothing written) when there is no such
    // quote.
    bool DeleteQuote(qint32 quoteId);

    struct PurgeResult {
        qint32 lastProcessed = 0; // last, or the number after which the purge was stopped
        int deleted = 0;
        bool stopped = false;
    };
    // Deletes the quotes numbered first to last, both included, lowest first, each as DeleteQuote
    // does; numbers that belong to no quote are passed over. The progress (may be null) opens
    // with "Purging quotes." and a stage per quote, shows "Deleting Quote n. r Quotes remaining to
    // be deleted." before each one, and advances after it; a stop asked for then ends the purge.
    // A failure throws after the quotes deleted before it, which stay deleted.
    PurgeResult PurgeQuotes(qint32 first, qint32 last, ProgressSink* progress = nullptr);

private:
    Database& m_db;
};
