#pragma once

#include <QObject>

class Database;

// Tells the views of an open quote database that a quote was written. The quote documents, the
// payments and the deletions emit through it, the database browser when it saves a record; a window
// listens to the one of the database it shows. There is one per open database (the copies of a
// Database share it); a database opened again gets a new one.
class QuoteChangeNotifier : public QObject {
    Q_OBJECT
public:
    static QuoteChangeNotifier& of(const Database& quotes);

    void notifyQuoteChanged(qint32 quoteId) { emit quoteChanged(quoteId); }
    void notifyRecordsChanged() { emit recordsChanged(); }

signals:
    // The quote's record, lines or payments changed, or the quote was created or deleted.
    void quoteChanged(qint32 quoteId);
    // A client, vehicle, insurer or other record the quotes show was added or changed.
    void recordsChanged();

private:
    QuoteChangeNotifier() = default;
};
