/*
 * Deletes whole quotes from the quote database. DeleteQuote first holds the quote's row with an
 * update that changes nothing, and stops if no row matched. It then removes the detail lines,
 * payments and record inside one transaction, has LineAssociations learn from and forget
 * dismissals for the quote, commits, and notifies listeners. PurgeQuotes first gathers the
 * matching quote numbers in a range, then deletes them one at a time through DeleteQuote while
 * reporting to an optional progress sink.
 */
#include "quote/QuoteDeletion.h"

#include "core/ProgressSink.h"
#include "database/Database.h"
#include "database/LineAssociations.h"
#include "quote/QuoteChangeNotifier.h"

#include <QList>

QuoteDeletion::QuoteDeletion(Database& quotes) : m_db(quotes) {}

bool QuoteDeletion::DeleteQuote(qint32 quoteId) {
    Transaction t = m_db.BeginTransaction();
    // The quote's record is held first: a line write at another workstation holds it too, so it
    // either ends before the lines are deleted or finds the quote gone.
    if (m_db.Execute(QStringLiteral("UPDATE Quote SET QuoteID = QuoteID WHERE QuoteID = ?"),
                     {quoteId}) == 0)
        return false; // lines without a quote record are not this command's to delete
    // Lines and payments go before the Quote record, so that no step leaves rows pointing at a
    // record that is already gone.
    m_db.Execute(QStringLiteral("DELETE FROM QuoteDetail WHERE QuoteID = ?"), {quoteId});
    m_db.Execute(QStringLiteral("DELETE FROM Payment WHERE QuoteID = ?"), {quoteId});
    m_db.Execute(QStringLiteral("DELETE FROM Quote WHERE QuoteID = ?"), {quoteId});
    // Runs inside the same transaction as the deletes, so the associations change together with
    // the lines or not at all.
    LineAssociations associations(m_db);
    associations.Learn(quoteId);
    associations.ForgetDismissals(quoteId);
    t.Commit();
    // Notifies only after the commit, so any listener that reads the quote finds it gone.
    QuoteChangeNotifier::of(m_db).notifyQuoteChanged(quoteId);
    return true;
}

QuoteDeletion::PurgeResult QuoteDeletion::PurgeQuotes(qint32 first, qint32 last,
                                                      ProgressSink* progress) {
    QList<qint32> ids;
    {
        // Every number is read first, and the recordset closes at the end of this block, before
        // any delete begins.
        Recordset rs = m_db.OpenRecordset(QStringLiteral("SELECT QuoteID FROM Quote WHERE QuoteID "
                                                         ">= ? AND QuoteID <= ? ORDER BY QuoteID"),
                                          RecordsetType::ForwardOnly, {first, last});
        for (; !rs.IsEOF(); rs.MoveNext())
            ids.append(rs.Fields(0).Value().toInt());
    }
    PurgeResult result;
    result.lastProcessed = last;
    if (progress) {
        // An empty range still opens the progress with one stage rather than zero.
        const int stages = qMax(1, int(ids.size()));
        progress->begin(QStringLiteral("Purging quotes."), stages, stages);
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qint32 n = ids[i];
        if (progress)
            progress->setDetail(QStringLiteral("Deleting Quote ") + QString::number(n) +
                                QStringLiteral(". ") + QString::number(ids.size() - i - 1) +
                                QStringLiteral(" Quotes remaining to be deleted."));
        // A quote deleted at another workstation since it was listed makes DeleteQuote return
        // false, so it is not counted.
        if (DeleteQuote(n))
            ++result.deleted;
        if (progress) {
            progress->advance();
            // A stop is honoured only while quotes remain. Example: ids 5, 7, 9 with a stop after
            // 7 gives deleted 2, lastProcessed 7 and stopped true. A stop after 9 leaves
            // lastProcessed as last.
            if (progress->stopRequested() && i + 1 < ids.size()) {
                result.lastProcessed = n;
                result.stopped = true;
                break;
            }
        }
    }
    if (progress)
        progress->end();
    return result;
}
