#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class Database;

// Writes one save of the options: fields of the Config record of the configuration database and
// of the Markup record of a quote database. The two are separate files that cannot share one
// transaction, so the markups travel inside the configuration's transaction as a pending copy
// (table PendingMarkup, keyed by the quote database's path) and are then written to the quote
// database. A save cut short between the two (the program killed) is finished when that quote
// database is next opened, so the old options or the new ones hold, never half of each.
// Failures throw RuntimeError.
class OptionsWriter {
public:
    OptionsWriter(Database& config, Database& quote) : m_config(config), m_quote(quote) {}

    // Field name -> value; an empty set leaves its record alone. Of the markup only the five
    // percentages NewMarkup, NonGenuineMarkup, SHandMarkup, StandardFreight and InterStateFreight
    // are written.
    void Save(const QHash<QString, QVariant>& config, const QHash<QString, QVariant>& markup);

    // Writes the markups a save left pending for this quote database; false when none were.
    bool FinishPendingMarkup();

private:
    QString QuoteKey() const;

    Database& m_config;
    Database& m_quote;
};
