#pragma once

#include "core/QuoteLine.h"

#include <QHash>
#include <QList>
#include <QString>

class Database;
class ProgressSink;

// Which lines the workshop's own quotes hold together, and what a quote is therefore likely to
// be missing.
//
// Each line has a key: a catalogue item by its ItemID, a labour operation by its description
// and rate type, a part or extra typed without an item by its type and name (descriptions
// compared without case or extra spaces). Adjustment lines and lines without a description
// have none. The quote database keeps, for each key, the number of quotes holding it and a line
// to add it by (the one last learned); for each pair of keys the number of quotes holding both;
// and the keys counted for each quote, so that learning a quote again changes only its share.
//
// A suggestion for a quote is a key it lacks that goes with one of its keys A: of the other
// quotes holding A, at least `sharePercent` % (the boundary included) also hold it, and at least
// `minimumQuotes` of them do.
//
// Every write is one transaction; database failures throw RuntimeError. Without the tables (a
// database not yet upgraded) learning does nothing and nothing is suggested.
class LineAssociations {
public:
    struct Thresholds {
        int sharePercent = 60;
        int minimumQuotes = 5;
    };
    struct Suggestion {
        QString key;
        // The line to add, as last learned: its price is to be set from the catalogue or rates.
        QuoteLine line;
        // The name of the line's rate type when it was suggested (labour).
        QString rateTypeName;
        // The description of this quote's line it goes with.
        QString because;
        // Other quotes holding both, and holding `because`.
        int together = 0;
        int holding = 0;
        // The share in whole percent, rounded down.
        int percent() const { return holding > 0 ? int(qint64(together) * 100 / holding) : 0; }
    };

    explicit LineAssociations(Database& quotes);

    // The options (SuggestionShare, SuggestionMinQuotes) of a configuration database; the
    // defaults without one or where a value is missing or out of range.
    static Thresholds ThresholdsOf(Database* config);

    // The line's key; empty for a line that is not learned.
    static QString LineKey(const QuoteLine& line);
    // The tables are there.
    bool available() const;

    // Counts the quote's lines as they are stored now in place of what was counted for it
    // before; a quote without lines (or deleted) is no longer counted.
    void Learn(qint32 quoteId);
    // Counts every quote again from nothing.
    void LearnAll(ProgressSink* progress = nullptr);

    // What the quote (its lines as given) is likely missing, the highest share first, without
    // the ones dismissed for it. The quote itself is not counted.
    QList<Suggestion> Suggest(qint32 quoteId, const QList<QuoteLine>& lines,
                              const Thresholds& thresholds) const;
    // Leaves the suggestion out for this quote from now on.
    void Dismiss(qint32 quoteId, const QString& key);
    // Forgets what was dismissed for the quote (it is deleted).
    void ForgetDismissals(qint32 quoteId);
    // The rate types were renumbered (each key of `moves` is now its value): the labour keys and
    // the dismissals name their type by its new number. Runs inside the caller's transaction.
    void FollowRateTypes(const QHash<qint32, qint32>& moves);

private:
    Database& m_db;
};
