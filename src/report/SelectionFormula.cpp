/*
 * Reads a selection formula in two steps and keeps it as a tree of Node. tokenize turns the text
 * into tokens, each with its 1-based position. Parser builds the tree by recursive descent: OR
 * over AND over terms. matches walks the tree with evaluate against a caller's field lookup.
 * fields lists each referenced field once. requiredNumber searches the AND chain from the root for
 * a fixed number so that a caller can fetch by key. Errors go to the caller's string, and the
 * first message written is kept.
 */
#include "report/SelectionFormula.h"

#include <QList>

// A leaf holds ref, plus number for Equals. And and Or nodes hold two children and no ref, so a
// node with a left child also has a right one, which collect relies on.
struct SelectionFormula::Node {
    enum class Kind { Equals, IsTrue, NotNull, And, Or };
    Kind kind;
    FieldRef ref;
    qint64 number = 0;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

namespace {
using Node = SelectionFormula::Node;

// ref is filled only for Field tokens. text keeps the source spelling, which is used in messages
// and for number conversion.
struct Token {
    enum class Kind { Field, Equals, Number, Word, Open, Close, End };
    Kind kind;
    QString text;
    int position; // 1-based, for messages
    SelectionFormula::FieldRef ref;
};

// ASCII letters and underscore only, so a non-ASCII letter anywhere in the formula is rejected by
// tokenize.
bool isNameStart(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isNameChar(QChar c) {
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString unexpected(const QString& what, int position) {
    return QStringLiteral("The selection formula has %1 at character %2, which this program "
                          "does not accept.")
        .arg(what)
        .arg(position);
}

// Scans left to right without backtracking, and names and numbers are taken greedily. "AND2" is
// one word, while "12AND" is a number followed by a word. A '-' counts only when a digit follows
// it directly, so "- 5" fails at the '-'. An End token at position n + 1 always closes the list,
// so the parser can peek past the last real token.
bool tokenize(const QString& s, QList<Token>& tokens, QString* error) {
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        const int at = i + 1;
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('{')) {
            int j = i + 1;
            // Reads from j and leaves j just after the name; an empty result means no name starts
            // at j.
            auto name = [&]() {
                const int start = j;
                if (j < n && isNameStart(s[j]))
                    while (j < n && isNameChar(s[j]))
                        ++j;
                return s.mid(start, j - start);
            };
            const QString table = name();
            // The reference must be exactly {Name.Name} with no blanks inside. Example:
            // "{Quote.QuoteID}" gives table "Quote" and field "QuoteID". "{ Quote.QuoteID}" is
            // rejected at the brace's position.
            if (table.isEmpty() || j >= n || s[j] != QLatin1Char('.')) {
                *error =
                    unexpected(QStringLiteral("a field reference that is not {Table.Field}"), at);
                return false;
            }
            ++j;
            const QString field = name();
            if (field.isEmpty() || j >= n || s[j] != QLatin1Char('}')) {
                *error =
                    unexpected(QStringLiteral("a field reference that is not {Table.Field}"), at);
                return false;
            }
            tokens.append({Token::Kind::Field, s.mid(i, j + 1 - i), at, {table, field}});
            i = j + 1;
        } else if (c == QLatin1Char('=')) {
            tokens.append({Token::Kind::Equals, QStringLiteral("="), at, {}});
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            tokens.append(
                {c == QLatin1Char('(') ? Token::Kind::Open : Token::Kind::Close, c, at, {}});
            ++i;
        } else if (isDigit(c) || (c == QLatin1Char('-') && i + 1 < n && isDigit(s[i + 1]))) {
            int j = i + 1;
            while (j < n && isDigit(s[j]))
                ++j;
            tokens.append({Token::Kind::Number, s.mid(i, j - i), at, {}});
            i = j;
        } else if (isNameStart(c)) {
            int j = i;
            while (j < n && isNameChar(s[j]))
                ++j;
            tokens.append({Token::Kind::Word, s.mid(i, j - i), at, {}});
            i = j;
        } else {
            *error = unexpected(QStringLiteral("'%1'").arg(c), at);
            return false;
        }
    }
    tokens.append({Token::Kind::End, QString(), n + 1, {}});
    return true;
}

// Holds a reference to the token list, so the list must outlive the parser. Each rule returns null
// after fail, and every caller returns null on a null child, so the first error ends the parse.
class Parser {
public:
    Parser(const QList<Token>& tokens, QString* error) : m_tokens(tokens), m_error(error) {}

    std::unique_ptr<Node> formula() {
        auto node = orChain();
        if (node && peek().kind != Token::Kind::End)
            return fail(peek());
        return node;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    const Token& take() { return m_tokens[m_pos++]; }
    bool isWord(const Token& t, const char* word) const {
        return t.kind == Token::Kind::Word &&
               t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    std::unique_ptr<Node> fail(const Token& t) {
        // Only the first message is kept: parse clears the string before parsing, and later fails
        // on the way out do not overwrite it. The End token gets its own message instead of a
        // position.
        if (m_error->isEmpty())
            *m_error = t.kind == Token::Kind::End
                           ? QStringLiteral("The selection formula ends where this program "
                                            "expects more.")
                           : unexpected(QStringLiteral("'%1'").arg(t.text), t.position);
        return nullptr;
    }

    std::unique_ptr<Node> join(Node::Kind kind, std::unique_ptr<Node> left,
                               std::unique_ptr<Node> right) {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Left-associative: "a OR b OR c" becomes Or(Or(a, b), c). Because each operand is an
    // andChain, "a OR b AND c" becomes Or(a, And(b, c)).
    std::unique_ptr<Node> orChain() {
        auto left = andChain();
        while (left && isWord(peek(), "OR")) {
            take();
            auto right = andChain();
            if (!right)
                return nullptr;
            left = join(Node::Kind::Or, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> andChain() {
        auto left = term();
        while (left && isWord(peek(), "AND")) {
            take();
            auto right = term();
            if (!right)
                return nullptr;
            left = join(Node::Kind::And, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> term() {
        // The first token is always consumed, so an error names that token.
        const Token& t = take();
        if (t.kind == Token::Kind::Open) {
            auto inner = orChain();
            if (!inner)
                return nullptr;
            if (peek().kind != Token::Kind::Close)
                return fail(peek());
            take();
            return inner;
        }
        // Not is accepted only as Not IsNull(field), so "Not {T.F}=1" fails at the field token.
        if (isWord(t, "Not")) {
            if (!isWord(peek(), "IsNull"))
                return fail(peek());
            take();
            if (take().kind != Token::Kind::Open)
                return fail(m_tokens[m_pos - 1]);
            const Token& field = take();
            if (field.kind != Token::Kind::Field)
                return fail(field);
            if (take().kind != Token::Kind::Close)
                return fail(m_tokens[m_pos - 1]);
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::NotNull;
            node->ref = field.ref;
            return node;
        }
        if (t.kind != Token::Kind::Field)
            return fail(t);
        if (take().kind != Token::Kind::Equals)
            return fail(m_tokens[m_pos - 1]);
        const Token& value = take();
        auto node = std::make_unique<Node>();
        node->ref = t.ref;
        // A digit run beyond the qint64 range fails toLongLong and is reported at the number's
        // position. Any right side other than the word True in any case is rejected, False
        // included.
        if (value.kind == Token::Kind::Number) {
            bool ok = false;
            node->number = value.text.toLongLong(&ok);
            if (!ok)
                return fail(value);
            node->kind = Node::Kind::Equals;
        } else if (isWord(value, "True")) {
            node->kind = Node::Kind::IsTrue;
        } else {
            return fail(value);
        }
        return node;
    }

    const QList<Token>& m_tokens;
    QString* m_error;
    int m_pos = 0;
};

bool evaluate(const Node& node, const SelectionFormula::FieldLookup& lookup) {
    switch (node.kind) {
    // And and Or short-circuit, so under AND a false left side skips the right one.
    case Node::Kind::And:
        return evaluate(*node.left, lookup) && evaluate(*node.right, lookup);
    case Node::Kind::Or:
        return evaluate(*node.left, lookup) || evaluate(*node.right, lookup);
    case Node::Kind::Equals:
    case Node::Kind::IsTrue:
    case Node::Kind::NotNull:
        break;
    }
    // A table that is missing from the record makes the leaf true. Under AND it then restricts
    // nothing, and under OR it makes the whole OR true.
    const std::optional<QVariant> value = lookup(node.ref.table, node.ref.field);
    if (!value)
        return true;
    if (node.kind == Node::Kind::NotNull)
        return !value->isNull();
    // A Null field fails both "=n" and "=True".
    if (value->isNull())
        return false;
    if (node.kind == Node::Kind::IsTrue)
        return value->toBool();
    bool ok = false;
    // Equality is tested on the field's double value. Stored 5 or 5.0, or the text "5", matches
    // "=5", and a field that does not convert fails. Example: "{T.F}=-3" against -3 compares -3.0
    // with -3.0 and is true.
    const double v = value->toDouble(&ok);
    return ok && v == double(node.number);
}

// Collects leaves from left to right, each (table, field) pair once. The comparison is
// case-sensitive, so {Q.Id} and {q.id} are both listed.
void collect(const Node& node, QList<SelectionFormula::FieldRef>& refs) {
    if (node.left) {
        collect(*node.left, refs);
        collect(*node.right, refs);
    } else if (!refs.contains(node.ref)) {
        refs.append(node.ref);
    }
}

// Descends only through And nodes, so a term inside an OR is never required. The left side is
// searched first, so the leftmost match wins. Example: "{Q.Id}=7 AND ({Q.Open}=True OR {Q.Id}=8)"
// gives 7.
std::optional<qint64> requiredIn(const Node& node, const QString& table, const QString& field) {
    if (node.kind == Node::Kind::And) {
        if (auto n = requiredIn(*node.left, table, field))
            return n;
        return requiredIn(*node.right, table, field);
    }
    if (node.kind == Node::Kind::Equals &&
        node.ref.table.compare(table, Qt::CaseInsensitive) == 0 &&
        node.ref.field.compare(field, Qt::CaseInsensitive) == 0)
        return node.number;
    return std::nullopt;
}
} // namespace

SelectionFormula::SelectionFormula() = default;
SelectionFormula::~SelectionFormula() = default;
SelectionFormula::SelectionFormula(SelectionFormula&&) noexcept = default;
SelectionFormula& SelectionFormula::operator=(SelectionFormula&&) noexcept = default;

std::optional<SelectionFormula> SelectionFormula::parse(const QString& text, QString* error) {
    // error must not be null; it is cleared first, so it stays empty on success.
    error->clear();
    SelectionFormula result;
    if (text.trimmed().isEmpty())
        return result;
    QList<Token> tokens;
    if (!tokenize(text, tokens, error))
        return std::nullopt;
    Parser parser(tokens, error);
    result.m_root = parser.formula();
    if (!result.m_root)
        return std::nullopt;
    return result;
}

bool SelectionFormula::matches(const FieldLookup& lookup) const {
    // An empty root matches every record without calling lookup.
    return !m_root || evaluate(*m_root, lookup);
}

QList<SelectionFormula::FieldRef> SelectionFormula::fields() const {
    QList<FieldRef> refs;
    if (m_root)
        collect(*m_root, refs);
    return refs;
}

std::optional<qint64> SelectionFormula::requiredNumber(const QString& table,
                                                       const QString& field) const {
    if (!m_root)
        return std::nullopt;
    return requiredIn(*m_root, table, field);
}
