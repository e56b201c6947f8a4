#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// A record-selection formula of the report templates, read by our own parser and evaluated on
// records in memory; nothing of it ever reaches SQL text. The accepted forms:
//   {Table.Field}=number      (blanks anywhere between the parts, "-5", " 0", "1234")
//   {Table.Field}=True
//   Not IsNull({Table.Field})
//   a AND b, a OR b, (a)       (AND binds tighter than OR; the words in any case)
// An empty formula selects every record.
class SelectionFormula {
public:
    // A field of the record being tested; nothing when the formula's table is not in the record
    // (that condition then restricts nothing).
    using FieldLookup =
        std::function<std::optional<QVariant>(const QString& table, const QString& field)>;

    struct FieldRef {
        QString table;
        QString field;
        bool operator==(const FieldRef&) const = default;
    };

    SelectionFormula();
    ~SelectionFormula();
    SelectionFormula(SelectionFormula&&) noexcept;
    SelectionFormula& operator=(SelectionFormula&&) noexcept;

    // The parsed formula, or nothing with the reason in *error.
    static std::optional<SelectionFormula> parse(const QString& text, QString* error);

    bool matches(const FieldLookup& lookup) const;
    // Every field the formula names.
    QList<FieldRef> fields() const;
    // The number n of a "{table.field}=n" that must hold for every selected record (a term of
    // the top-level AND chain), for fetching by key.
    std::optional<qint64> requiredNumber(const QString& table, const QString& field) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root; // empty: every record
};
