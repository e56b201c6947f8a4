/*
 * Learns which quote lines tend to appear together and suggests the ones a quote lacks. Each line
 * reduces to a key text (LineKey). LineKey rows count the quotes holding a key and keep a
 * representative line, LinePair rows count quotes holding both keys of a pair, smaller id first,
 * and QuoteLineKey records the keys each quote was counted with. Learn adjusts the counts for one
 * quote from the difference with its recorded keys; LearnAll rebuilds all three tables from every
 * quote line. Suggest ranks absent keys from those counts, skipping per-quote dismissals, and
 * FollowRateTypes rewrites labour keys when rate type ids move.
 */
#include "database/LineAssociations.h"

#include "core/ProgressSink.h"
#include "core/QuoteCodes.h"
#include "database/ConfigStore.h"
#include "database/Connection.h"
#include "database/Database.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// Key texts are cut to this many characters, both in LineKey and when FollowRateTypes rebuilds
// dismissed keys, so the two agree.
constexpr int kKeySize = 255;
// Values in one statement: ids looked up together, rows written together.
constexpr int kChunk = 200;

QString LineColumns() {
    return QuoteLineFields().join(QStringLiteral(", "));
}

// Placeholders for one row or IN list: Marks(3) gives "?, ?, ?".
QString Marks(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// A negative item id is stored as null; Suggest reads a null ItemID back as -1.
QVariant ItemIdValue(qint32 itemId) {
    return itemId < 0 ? QVariant() : QVariant(itemId);
}

// The representative line's fields as LineKey stores them, in the order of kLineKeyFields.
QVariantList LineValues(const QuoteLine& l) {
    return {l.type,       l.name,          ItemIdValue(l.itemId), l.attrib,
            l.rateTypeId, double(l.units), double(l.markup),      double(l.freight)};
}
// LearnAll splits this list on ", " to name its batch columns, and Learn's INSERT and UPDATE list
// the same fields in the same order, so it must stay in step with LineValues.
const char* const kLineKeyFields = "Type, Name, ItemID, Attrib, RateTypeID, Units, Markup, Freight";

// Rows written many at a time, each statement holding up to kChunk rows, in the engine's own SQL.
class RowBatch {
public:
    // Builds the fixed statement head and one row of placeholders, e.g. "(?, ?)" for two columns;
    // flush repeats that row once per pending row.
    RowBatch(Connection& connection, const QString& table, const QStringList& columns)
        : m_connection(connection), m_columns(int(columns.size())) {
        QStringList quoted;
        for (const QString& c : columns)
            quoted.append(Connection::quoted(c));
        m_head = QStringLiteral("INSERT INTO ") + Connection::quoted(table) + QStringLiteral(" (") +
                 quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
        m_row = QStringLiteral("(") + Marks(m_columns) + QStringLiteral(")");
    }
    // Each row must supply exactly one value per column, because flush divides the pending values
    // by the column count; with three columns the statement is sent at 600 values.
    void add(const QVariantList& row) {
        m_values += row;
        if (m_values.size() >= qsizetype(kChunk) * m_columns)
            flush();
    }
    // Nothing flushes on destruction, so each user calls flush after the last add to send the
    // partial batch.
    void flush() {
        if (m_values.isEmpty())
            return;
        const qsizetype rows = m_values.size() / m_columns;
        QStringList all;
        for (qsizetype i = 0; i < rows; ++i)
            all.append(m_row);
        m_connection.run(m_head + all.join(QStringLiteral(", ")), m_values);
        m_values.clear();
    }

private:
    Connection& m_connection;
    int m_columns;
    QString m_head;
    QString m_row;
    QVariantList m_values;
};

// An id of 0 means not learned: QHash::value yields this default for a missing text, and Learn
// relies on that.
struct LearnedKey {
    qint32 id = 0;
    qint64 quotes = 0;
};

// The learned keys among these texts, by text.
QHash<QString, LearnedKey> LearnedKeys(Database& db, const QStringList& texts) {
    QHash<QString, LearnedKey> out;
    // Looked up kChunk texts per statement; texts with no LineKey row are simply absent from the
    // result.
    for (qsizetype from = 0; from < texts.size(); from += kChunk) {
        const QStringList part = texts.mid(from, kChunk);
        for (RowReader rows = db.ReadRows(
                 QStringLiteral(
                     "SELECT LineKeyID, KeyText, Quotes FROM LineKey WHERE KeyText IN (") +
                     Marks(part.size()) + QStringLiteral(")"),
                 QVariantList(part.cbegin(), part.cend()));
             rows.next();)
            out.insert(rows.text(1), {qint32(rows.integer(0)), rows.integer(2)});
    }
    return out;
}

// Orders the pair so both orders give one code, with the smaller id in the high half: PairCode(7,
// 2) is 2 << 32 | 7, matching LinePair's smaller-first rows.
quint64 PairCode(qint32 a, qint32 b) {
    if (a > b)
        std::swap(a, b);
    return (quint64(quint32(a)) << 32) | quint32(b);
}

} // namespace

LineAssociations::LineAssociations(Database& quotes) : m_db(quotes) {}

// A setting that is missing, not a number or outside its range (share 1 to 100, minimum at least
// 1) leaves the default from Thresholds; no config keeps all defaults.
LineAssociations::Thresholds LineAssociations::ThresholdsOf(Database* config) {
    Thresholds t;
    if (!config)
        return t;
    ConfigStore store(*config);
    bool known = false;
    const int share = store.Value(QStringLiteral("SuggestionShare")).toInt(&known);
    if (known && share >= 1 && share <= 100)
        t.sharePercent = share;
    const int minimum = store.Value(QStringLiteral("SuggestionMinQuotes")).toInt(&known);
    if (known && minimum >= 1)
        t.minimumQuotes = minimum;
    return t;
}

// Adjustment lines and unnamed labour or free lines get no key and are never learned. Labour keys
// carry the rate type and name ("L3:fit pipe"), catalogue parts only the item id ("I42", whatever
// their name), other lines their type and name ("P2:bolt"). Names are whitespace-simplified and
// lowercased, so " Bolt " and "bolt" share a key.
QString LineAssociations::LineKey(const QuoteLine& line) {
    if (line.revision == QuoteView::Adjustment)
        return {};
    const QString name = line.name.simplified().toLower();
    QString key;
    if (IsLabourItemType(line.type)) {
        if (name.isEmpty())
            return {};
        key = QStringLiteral("L%1:").arg(line.rateTypeId) + name;
    } else if (line.itemId > 0) {
        key = QStringLiteral("I%1").arg(line.itemId);
    } else {
        if (name.isEmpty())
            return {};
        key = QStringLiteral("P%1:").arg(line.type) + name;
    }
    return key.left(kKeySize);
}

// Every method that touches the association tables checks this first, so a database without them
// is left alone.
bool LineAssociations::available() const {
    const std::shared_ptr<Connection> c = m_db.connection();
    if (!c)
        return false;
    for (const char* name : {"LineKey", "LinePair", "QuoteLineKey", "SuggestionDismissal"})
        if (!c->table(QString::fromLatin1(name)))
            return false;
    return true;
}

void LineAssociations::Learn(qint32 quoteId) {
    if (!available())
        return;
    Transaction t = m_db.BeginTransaction();
    // The keys of the lines stored now, each with its first line.
    QHash<QString, QuoteLine> lines;
    for (RowReader rows = m_db.ReadRows(QStringLiteral("SELECT ") + LineColumns() +
                                            QStringLiteral(" FROM QuoteDetail WHERE QuoteID = ? "
                                                           "ORDER BY QuoteDetailID"),
                                        {quoteId});
         rows.next();) {
        const QuoteLine line = QuoteLineOf(rows);
        const QString key = LineKey(line);
        // Only the first line per key, in QuoteDetailID order, is kept as the key's
        // representative.
        if (!key.isEmpty() && !lines.contains(key))
            lines.insert(key, line);
    }
    // The keys this quote was counted with last time, from QuoteLineKey.
    QSet<qint32> stored;
    for (RowReader rows = m_db.ReadRows(
             QStringLiteral("SELECT LineKeyID FROM QuoteLineKey WHERE QuoteID = ?"), {quoteId});
         rows.next();)
        stored.insert(qint32(rows.integer(0)));

    QSet<qint32> current;
    QHash<qint32, QuoteLine> lineOf;
    const QHash<QString, LearnedKey> known = LearnedKeys(m_db, lines.keys());
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        qint32 id = known.value(it.key()).id;
        // An unknown key gets the id after the largest and starts with Quotes 0; the update for
        // added keys below raises it.
        if (id == 0) {
            RowReader last = m_db.ReadRows(QStringLiteral("SELECT Max(LineKeyID) FROM LineKey"));
            id = (last.next() ? qint32(last.integer(0)) : 0) + 1;
            m_db.Execute(QStringLiteral("INSERT INTO LineKey (LineKeyID, KeyText, Quotes, ") +
                             QString::fromLatin1(kLineKeyFields) +
                             QStringLiteral(") VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         QVariantList{id, it.key()} + LineValues(it.value()));
        }
        current.insert(id);
        lineOf.insert(id, it.value());
    }
    // Only the difference is counted: keys kept from the last learning keep their counts and pairs
    // as they are.
    const QSet<qint32> added = current - stored;
    const QSet<qint32> removed = stored - current;
    if (added.isEmpty() && removed.isEmpty())
        return;

    // Pair rows store the smaller id first. A raise with no row to raise inserts one; a lowering
    // deletes the row once its count reaches zero.
    const auto bump = [&](qint32 a, qint32 b, int by) {
        if (a > b)
            std::swap(a, b);
        const qint64 changed = m_db.Execute(
            QStringLiteral(
                "UPDATE LinePair SET Quotes = Quotes + ? WHERE LineKeyID = ? AND OtherKeyID = ?"),
            {by, a, b});
        if (changed == 0 && by > 0)
            m_db.Execute(
                QStringLiteral(
                    "INSERT INTO LinePair (LineKeyID, OtherKeyID, Quotes) VALUES (?, ?, ?)"),
                {a, b, by});
        else if (by < 0)
            m_db.Execute(QStringLiteral("DELETE FROM LinePair WHERE LineKeyID = ? AND OtherKeyID = "
                                        "? AND Quotes <= 0"),
                         {a, b});
    };
    // Each pair once: a pair of two removed (or two added) keys from the smaller one.
    for (const qint32 r : removed)
        for (const qint32 x : stored)
            if (x != r && (!removed.contains(x) || x > r))
                bump(r, x, -1);
    // With stored {1, 2, 3} and current {3, 4}, the loop above lowers (1, 2), (1, 3) and (2, 3),
    // and this one raises (3, 4); pairs of two unchanged keys are not touched.
    for (const qint32 a : added)
        for (const qint32 x : current)
            if (x != a && (!added.contains(x) || x > a))
                bump(a, x, 1);
    // A key whose count drops to zero loses its LineKey row, and the quote's link to it is
    // removed.
    for (const qint32 r : removed) {
        m_db.Execute(QStringLiteral("UPDATE LineKey SET Quotes = Quotes - 1 WHERE LineKeyID = ?"),
                     {r});
        m_db.Execute(QStringLiteral("DELETE FROM LineKey WHERE LineKeyID = ? AND Quotes <= 0"),
                     {r});
        m_db.Execute(QStringLiteral("DELETE FROM QuoteLineKey WHERE QuoteID = ? AND LineKeyID = ?"),
                     {quoteId, r});
    }
    // The key's representative fields are overwritten with this quote's first line holding it, so
    // the most recently learned quote stands for the key.
    for (const qint32 a : added) {
        m_db.Execute(QStringLiteral("UPDATE LineKey SET Quotes = Quotes + 1, Type = ?, Name = ?, "
                                    "ItemID = ?, Attrib = ?, RateTypeID = ?, Units = ?, Markup = "
                                    "?, Freight = ? WHERE LineKeyID = ?"),
                     LineValues(lineOf.value(a)) + QVariantList{a});
        m_db.Execute(QStringLiteral("INSERT INTO QuoteLineKey (QuoteID, LineKeyID) VALUES (?, ?)"),
                     {quoteId, a});
    }
    t.Commit();
}

void LineAssociations::LearnAll(ProgressSink* progress) {
    if (!available())
        return;
    // Key ids are 1-based positions in keys: id k is keys[k - 1], numbered in the order keys were
    // first met, and they become LineKeyID when written.
    struct Key {
        QString text;
        QuoteLine line;
        qint32 lineQuote = 0;
        qint64 quotes = 0;
    };
    QHash<QString, qint32> idOf;
    std::vector<Key> keys;
    // (QuoteID << 32 | key id) for every line with a key; sorted, each quote's keys follow.
    std::vector<quint64> held;
    qint64 total = 0;
    {
        RowReader count = m_db.ReadRows(QStringLiteral("SELECT Count(*) FROM QuoteDetail"));
        total = count.next() ? count.integer(0) : 0;
    }
    // Progress has one stage per 50000 lines read, at least one, plus a last stage for writing:
    // 120000 lines give 3 + 1 stages.
    constexpr qint64 kPerStage = 50000;
    if (progress)
        progress->begin(
            QStringLiteral("Learning which lines go together in the quotes of database '%1'.")
                .arg(QDir::toNativeSeparators(m_db.Name())),
            int(qMin<qint64>(total, INT_MAX)),
            int(qMax<qint64>(1, (total + kPerStage - 1) / kPerStage)) + 1);
    // Each line adds at most one entry, so this reserve avoids regrowing.
    held.reserve(size_t(total));
    qint64 read = 0;
    for (RowReader rows = m_db.ReadRows(QStringLiteral("SELECT ") + LineColumns() +
                                        QStringLiteral(" FROM QuoteDetail"));
         rows.next();) {
        if (progress && ++read % kPerStage == 0)
            progress->advance();
        const QuoteLine line = QuoteLineOf(rows);
        const QString text = LineKey(line);
        if (text.isEmpty())
            continue;
        auto found = idOf.constFind(text);
        if (found == idOf.cend()) {
            keys.push_back({text, line, line.quoteId, 0});
            found = idOf.insert(text, qint32(keys.size()));
        }
        Key& key = keys[size_t(*found - 1)];
        // The line of the latest quote holding the key (its first line there) stands for it.
        if (line.quoteId > key.lineQuote ||
            (line.quoteId == key.lineQuote && line.quoteDetailId < key.line.quoteDetailId)) {
            key.line = line;
            key.lineQuote = line.quoteId;
        }
        held.push_back((quint64(quint32(line.quoteId)) << 32) | quint32(*found));
    }
    // Sorting groups each quote's keys together; unique drops a key entered twice because two of
    // the quote's lines share it.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());

    std::vector<quint64> pairs;
    // Within each quote's run, every key counts one quote and every pair of its keys is listed
    // once: keys 4, 7, 9 give (4, 7), (4, 9), (7, 9).
    for (size_t first = 0; first < held.size();) {
        size_t end = first;
        while (end < held.size() && held[end] >> 32 == held[first] >> 32)
            ++end;
        for (size_t i = first; i < end; ++i) {
            ++keys[size_t(quint32(held[i])) - 1].quotes;
            for (size_t j = i + 1; j < end; ++j)
                pairs.push_back(PairCode(qint32(quint32(held[i])), qint32(quint32(held[j]))));
        }
        first = end;
    }
    // Sorted so that equal pairs sit together; the run length written below is the number of
    // quotes holding both keys.
    std::sort(pairs.begin(), pairs.end());

    Transaction t = m_db.BeginTransaction();
    // All three tables are emptied and refilled inside one transaction.
    for (const char* table : {"LinePair", "QuoteLineKey", "LineKey"})
        m_db.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    // available() above has ensured there is a connection.
    Connection& c = *m_db.connection();
    {
        RowBatch batch(c, QStringLiteral("LineKey"),
                       QStringList{QStringLiteral("LineKeyID"), QStringLiteral("KeyText"),
                                   QStringLiteral("Quotes")} +
                           QString::fromLatin1(kLineKeyFields).split(QStringLiteral(", ")));
        for (size_t i = 0; i < keys.size(); ++i)
            batch.add(QVariantList{qint64(i + 1), keys[i].text, keys[i].quotes} +
                      LineValues(keys[i].line));
        batch.flush();
    }
    {
        RowBatch batch(c, QStringLiteral("QuoteLineKey"),
                       {QStringLiteral("QuoteID"), QStringLiteral("LineKeyID")});
        for (const quint64 h : held)
            batch.add({qint64(h >> 32), qint64(quint32(h))});
        batch.flush();
    }
    {
        RowBatch batch(
            c, QStringLiteral("LinePair"),
            {QStringLiteral("LineKeyID"), QStringLiteral("OtherKeyID"), QStringLiteral("Quotes")});
        for (size_t first = 0; first < pairs.size();) {
            size_t end = first;
            while (end < pairs.size() && pairs[end] == pairs[first])
                ++end;
            batch.add(
                {qint64(pairs[first] >> 32), qint64(quint32(pairs[first])), qint64(end - first)});
            first = end;
        }
        batch.flush();
    }
    t.Commit();
    // This advance is the extra writing stage counted in begin.
    if (progress) {
        progress->advance();
        progress->end();
    }
}

QList<LineAssociations::Suggestion> LineAssociations::Suggest(qint32 quoteId,
                                                              const QList<QuoteLine>& lines,
                                                              const Thresholds& thresholds) const {
    if (!available())
        return {};
    QHash<QString, QString> nameOf;
    // A part typed here under a catalogue item's name is that item, though their keys differ.
    QSet<QString> partNames;
    // nameOf keeps, per key, the simplified name of the quote's first line with it, which becomes
    // the "because" text of a suggestion.
    for (const QuoteLine& line : lines) {
        const QString key = LineKey(line);
        if (!key.isEmpty() && !nameOf.contains(key))
            nameOf.insert(key, line.name.simplified());
        if (!IsLabourItemType(line.type))
            partNames.insert(line.name.simplified().toCaseFolded());
    }
    if (nameOf.isEmpty())
        return {};
    // The quote's keys that were learned: id, the quotes holding it, its description here.
    QHash<qint32, qint64> holdingOf;
    QHash<qint32, QString> becauseOf;
    const QHash<QString, LearnedKey> known = LearnedKeys(m_db, nameOf.keys());
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        holdingOf.insert(it->id, it->quotes);
        becauseOf.insert(it->id, nameOf.value(it.key()));
    }
    if (holdingOf.isEmpty())
        return {};
    // What was counted for this quote itself, taken out again.
    QSet<qint32> own;
    for (RowReader rows = m_db.ReadRows(
             QStringLiteral("SELECT LineKeyID FROM QuoteLineKey WHERE QuoteID = ?"), {quoteId});
         rows.next();)
        own.insert(qint32(rows.integer(0)));

    struct Best {
        qint32 because = 0;
        qint64 together = 0;
        qint64 holding = 0;
    };
    QHash<qint32, Best> best;
    // a is one of the quote's learned keys and b a key the quote lacks. The quote's own counting
    // is taken out of both numbers, then b is kept only if together reaches the minimum and
    // together / holding reaches the share: holding 20 and together 13 pass a 60% share, since
    // 1300 is not below 1200.
    const auto consider = [&](qint32 a, qint32 b, qint64 quotes) {
        if (!holdingOf.contains(a) || holdingOf.contains(b))
            return;
        const qint64 together = quotes - (own.contains(a) && own.contains(b) ? 1 : 0);
        const qint64 holding = holdingOf.value(a) - (own.contains(a) ? 1 : 0);
        if (holding <= 0 || together < thresholds.minimumQuotes ||
            together * 100 < qint64(thresholds.sharePercent) * holding)
            return;
        // For each suggested key only the strongest reason stays: the higher together / holding
        // ratio, compared by cross-multiplying, and on a tie the larger together.
        auto it = best.find(b);
        if (it != best.end()) {
            const qint64 mine = together * it->holding;
            const qint64 theirs = it->together * holding;
            if (mine < theirs || (mine == theirs && together <= it->together))
                return;
        }
        best.insert(b, {a, together, holding});
    };
    const QList<qint32> ids = holdingOf.keys();
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const QList<qint32> part = ids.mid(from, kChunk);
        QVariantList values(part.cbegin(), part.cend());
        values.append(thresholds.minimumQuotes);
        // LinePair holds each pair once, smaller id first, so both columns are searched and each
        // row is considered in both directions. The minimum in SQL only drops rows that could not
        // pass after subtraction either, since together never exceeds Quotes.
        for (const char* side : {"LineKeyID", "OtherKeyID"})
            for (RowReader rows = m_db.ReadRows(
                     QStringLiteral("SELECT LineKeyID, OtherKeyID, Quotes FROM LinePair WHERE ") +
                         QString::fromLatin1(side) + QStringLiteral(" IN (") + Marks(part.size()) +
                         QStringLiteral(") AND Quotes >= ?"),
                     values);
                 rows.next();) {
                const qint32 a = qint32(rows.integer(0));
                const qint32 b = qint32(rows.integer(1));
                consider(a, b, rows.integer(2));
                consider(b, a, rows.integer(2));
            }
    }
    if (best.isEmpty())
        return {};

    QSet<QString> dismissed;
    for (RowReader rows = m_db.ReadRows(
             QStringLiteral("SELECT KeyText FROM SuggestionDismissal WHERE QuoteID = ?"),
             {quoteId});
         rows.next();)
        dismissed.insert(rows.text(0));
    QList<Suggestion> out;
    const QList<qint32> wanted = best.keys();
    for (qsizetype from = 0; from < wanted.size(); from += kChunk) {
        const QList<qint32> part = wanted.mid(from, kChunk);
        for (RowReader rows =
                 m_db.ReadRows(QStringLiteral("SELECT LineKeyID, KeyText, LineKey.Type, "
                                              "LineKey.Name, ItemID, Attrib, LineKey.RateTypeID, "
                                              "Units, Markup, Freight, RateType.Name FROM LineKey "
                                              "LEFT JOIN RateType ON LineKey.RateTypeID = "
                                              "RateType.RateTypeID WHERE LineKeyID IN (") +
                                   Marks(part.size()) + QStringLiteral(")"),
                               QVariantList(part.cbegin(), part.cend()));
             rows.next();) {
            // Keys dismissed for this quote are dropped, as are part keys whose name matches a
            // non-labour line already on the quote, ignoring case and spacing.
            if (dismissed.contains(rows.text(1)) ||
                (!IsLabourItemType(int(rows.integer(2))) &&
                 partNames.contains(rows.text(3).simplified().toCaseFolded())))
                continue;
            const Best& b = best[qint32(rows.integer(0))];
            Suggestion s;
            s.key = rows.text(1);
            s.line.quoteId = quoteId;
            s.line.type = int(rows.integer(2));
            s.line.name = rows.text(3);
            s.line.itemId = rows.isNull(4) ? -1 : qint32(rows.integer(4));
            s.line.attrib = int(rows.integer(5));
            s.line.rateTypeId = qint32(rows.integer(6));
            s.line.units = float(rows.real(7));
            s.line.markup = float(rows.real(8));
            s.line.freight = float(rows.real(9));
            s.rateTypeName = rows.text(10);
            s.because = becauseOf.value(b.because);
            s.together = int(b.together);
            s.holding = int(b.holding);
            out.append(s);
        }
    }
    // Strongest ratio first (cross-multiplied to stay in integers), then most quotes together,
    // then by name in the locale's order.
    std::sort(out.begin(), out.end(), [](const Suggestion& x, const Suggestion& y) {
        const qint64 l = qint64(x.together) * y.holding;
        const qint64 r = qint64(y.together) * x.holding;
        if (l != r)
            return l > r;
        if (x.together != y.together)
            return x.together > y.together;
        return QString::localeAwareCompare(x.line.name, y.line.name) < 0;
    });
    return out;
}

void LineAssociations::Dismiss(qint32 quoteId, const QString& key) {
    if (!available())
        return;
    Transaction t = m_db.BeginTransaction();
    RowReader found = m_db.ReadRows(
        QStringLiteral(
            "SELECT Count(*) FROM SuggestionDismissal WHERE QuoteID = ? AND KeyText = ?"),
        {quoteId, key});
    // An existing dismissal returns before anything is written, so this method never adds a second
    // row for the same quote and key.
    if (found.next() && found.integer(0) > 0)
        return;
    m_db.Execute(QStringLiteral("INSERT INTO SuggestionDismissal (QuoteID, KeyText) VALUES (?, ?)"),
                 {quoteId, key});
    t.Commit();
}

void LineAssociations::ForgetDismissals(qint32 quoteId) {
    if (available())
        m_db.Execute(QStringLiteral("DELETE FROM SuggestionDismissal WHERE QuoteID = ?"),
                     {quoteId});
}

void LineAssociations::FollowRateTypes(const QHash<qint32, qint32>& moves) {
    // moves maps an old rate type id to its new one; entries that map an id to itself move no key.
    QVariantList from;
    for (auto it = moves.cbegin(); it != moves.cend(); ++it)
        if (it.value() != it.key())
            from.append(it.key());
    if (from.isEmpty() || !available())
        return;
    // Two keys may change places: each moved key first takes a text no key has.
    struct Moved {
        qint32 id;
        qint32 rateTypeId;
        QString key;
    };
    QList<Moved> moved;
    for (RowReader rows = m_db.ReadRows(
             QStringLiteral("SELECT LineKeyID, Type, Name, RateTypeID FROM LineKey WHERE "
                            "RateTypeID IN (") +
                 Marks(from.size()) + QLatin1Char(')'),
             from);
         rows.next();) {
        QuoteLine line;
        line.type = int(rows.integer(1));
        line.name = rows.text(2);
        // The key is rebuilt from the representative's type and name with the new rate type;
        // non-labour keys on those rate types keep their text and RateTypeID.
        line.rateTypeId = moves.value(qint32(rows.integer(3)));
        if (IsLabourItemType(line.type))
            moved.append({qint32(rows.integer(0)), line.rateTypeId, LineKey(line)});
    }
    // "#" followed by the id is distinct per key, and no LineKey text starts with '#', so after
    // this pass the final texts can be set in any order, even when rate types 3 and 5 swap.
    for (const Moved& m : moved)
        m_db.Execute(QStringLiteral("UPDATE LineKey SET KeyText = ? WHERE LineKeyID = ?"),
                     {QStringLiteral("#%1").arg(m.id), m.id});
    for (const Moved& m : moved)
        m_db.Execute(
            QStringLiteral("UPDATE LineKey SET KeyText = ?, RateTypeID = ? WHERE LineKeyID = ?"),
            {m.key, m.rateTypeId, m.id});

    // Dismissed labour keys begin "L<rate type id>:"; a dismissal for a moved rate type is
    // rewritten, e.g. "L3:fit pipe" becomes "L5:fit pipe" when 3 moves to 5.
    static const QRegularExpression labourKey(QStringLiteral("^L(-?\\d+):"));
    QList<std::pair<qint32, QString>> dismissed;
    for (RowReader rows =
             m_db.ReadRows(QStringLiteral("SELECT QuoteID, KeyText FROM SuggestionDismissal"));
         rows.next();)
        dismissed.append({qint32(rows.integer(0)), rows.text(1)});
    QList<std::pair<qint32, QString>> renamed;
    for (const auto& [quote, key] : dismissed) {
        const QRegularExpressionMatch match = labourKey.match(key);
        if (!match.hasMatch() || !moves.contains(match.captured(1).toInt()))
            continue;
        // All affected rows are deleted before any is reinserted, so swapped rate types cannot
        // collide with a row not yet rewritten.
        m_db.Execute(
            QStringLiteral("DELETE FROM SuggestionDismissal WHERE QuoteID = ? AND KeyText = ?"),
            {quote, key});
        renamed.append({quote, (QStringLiteral("L%1:").arg(moves.value(match.captured(1).toInt())) +
                                key.mid(match.capturedLength()))
                                   .left(kKeySize)});
    }
    for (const auto& [quote, key] : renamed)
        m_db.Execute(
            QStringLiteral("INSERT INTO SuggestionDismissal (QuoteID, KeyText) VALUES (?, ?)"),
            {quote, key});
}
