#pragma once

#include <QList>
#include <QtGlobal>

class Database;

// The File menu's list of the four quotes opened last, kept in the configuration's fields
// Quote1 to Quote4 (most recent first, 0 for an empty place).
class RecentQuotes {
public:
    enum class Failure {
        None,
        NoFields, // the configuration has no Quote1 to Quote4
        Writing,  // reading the quotes or storing the list failed; the list is as it was
    };

    RecentQuotes(Database& config, Database& quotes);

    // The four stored QuoteIDs; empty when they cannot be read.
    QList<qint32> ids() const;
    // Puts `current` (0: none) first, keeps the stored quotes that still exist in their order,
    // and stores the four places in one transaction. places gets the QuoteIDs listed.
    Failure BuildQuoteList(qint32 current, QList<qint32>* places);

private:
    Database& m_config;
    Database& m_quotes;
};
