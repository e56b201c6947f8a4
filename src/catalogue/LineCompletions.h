#pragma once

#include "core/Currency.h"
#include "core/QuoteCodes.h"

#include <QList>
#include <QString>

class Database;

// A line the quote grid's entry row offers for what was typed: a rate of the quote's rate class
// (labour) or a catalogue item (part or extra).
struct LineCompletion {
    bool labour = false;
    qint32 itemId = -1;
    QString name;
    Currency price;
    int itemType = ItemType::Part;
    qint32 rateTypeId = 0;
    // The name of the rate's type as read with it (labour).
    QString rateTypeName;
    // The vehicle a part is for ("Toyota Corolla"), empty for others.
    QString vehicle;
};

// The lines whose name starts with what was typed (case ignored, wildcards taken as they stand):
// the rate class's rates first, then the catalogue's parts and extras, those for the quote's
// vehicle (its make and model) and the extras before the others, each group by name. Reads through
// the Name indexes and stops at the limit, so a large catalogue answers at once. Values are bound;
// failures throw RuntimeError.
class LineCompletions {
public:
    explicit LineCompletions(Database& db) : m_db(db) {}

    // Rates come from this class ("": none); parts and extras only when `parts`.
    void setSources(bool parts, const QString& rateClass, const QString& make,
                    const QString& model);

    QList<LineCompletion> find(const QString& typed, int limit = 20) const;

private:
    Database& m_db;
    bool m_parts = false;
    QString m_rateClass;
    QString m_make;
    QString m_model;
};
