/*
 * Translates a parsed dialect statement into SQL for SQLite or PostgreSQL. Translator walks the
 * syntax tree against a Scope of visible sources and returns a TExpr for each expression. A TExpr
 * carries the SQL text and the value's category, so operators can choose conversions for currency
 * (held times 10,000), dates (day numbers) and booleans (-1/0). Saved queries named as sources are
 * parsed again and inlined as subqueries through a shared Context, which limits their number and
 * collects parameter markers. finish replaces the markers with '?' at the end. The target engine
 * sits in a thread-local that TargetScope sets around each public call.
 */
#include "database/SqlTranslator.h"

#include "core/RuntimeError.h"
#include "database/SqlParser.h"
#include "database/SqlTokenizer.h"

#include <QHash>
#include <functional>

namespace {

const QString kSource = QStringLiteral("Tavrin database engine");
// At most 64 saved queries may be inlined into one statement in total, and the inlining chain may
// nest at most 16 deep.
constexpr int kMaxInlinedQueries = 64;
constexpr int kMaxInlineDepth = 16;
// The engine of the translation under way (translations run on one thread at a time each).
thread_local SqlTarget tTarget = SqlTarget::SQLite;

// Only PostgreSQL selects the server forms of the generated SQL; every other target gets the
// SQLite forms.
bool toServer() {
    return tTarget == SqlTarget::PostgreSQL;
}

// Sets the target for one translation.
class TargetScope {
public:
    // The previous target is restored in the destructor, including when the translation throws, so
    // later translations on the same thread see their own target.
    explicit TargetScope(SqlTarget target) : m_previous(tTarget) { tTarget = target; }
    ~TargetScope() { tTarget = m_previous; }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    SqlTarget m_previous;
};

// A floating-point cast: REAL is single precision on the server.
QString realCast(const QString& sql) {
    // Division and currency products go through this cast so that integer operands are computed in
    // floating point.
    return QStringLiteral("CAST(%1 AS %2)")
        .arg(sql, toServer() ? QStringLiteral("double precision") : QStringLiteral("REAL"));
}

// Parameter markers are the index into the marker names, placed between these two characters. The
// tokenizer refuses control characters in any input, so the markers cannot collide with text from
// a statement or a saved query.
const QChar kMarkStart(0x01);
const QChar kMarkEnd(0x02);

[[noreturn]] void raise(long number, const QString& description) {
    throw RuntimeError(number, description, kSource);
}

// Value categories as the SQL text holds them.
enum class Cat { Unknown, Boolean, Integer, Real, Currency, Date, Text, Binary };

// Byte, Integer and Long all map to Integer, and Single and Double to Real. A type the switch does
// not list falls through to Unknown.
Cat catOf(FieldType t) {
    switch (t) {
    case FieldType::Boolean:
        return Cat::Boolean;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        return Cat::Integer;
    case FieldType::Currency:
        return Cat::Currency;
    case FieldType::Single:
    case FieldType::Double:
        return Cat::Real;
    case FieldType::DateTime:
        return Cat::Date;
    case FieldType::Text:
    case FieldType::Memo:
        return Cat::Text;
    case FieldType::LongBinary:
        return Cat::Binary;
    }
    return Cat::Unknown;
}

// The reverse of catOf widens Integer to Long and Real to Double. Text and Unknown both report
// Text.
FieldType fieldOf(Cat c) {
    switch (c) {
    case Cat::Boolean:
        return FieldType::Boolean;
    case Cat::Integer:
        return FieldType::Long;
    case Cat::Real:
        return FieldType::Double;
    case Cat::Currency:
        return FieldType::Currency;
    case Cat::Date:
        return FieldType::DateTime;
    case Cat::Binary:
        return FieldType::LongBinary;
    case Cat::Text:
    case Cat::Unknown:
        break;
    }
    return FieldType::Text;
}

// Boolean counts as numeric because it is stored as -1/0.
bool isNumeric(Cat c) {
    return c == Cat::Integer || c == Cat::Real || c == Cat::Boolean;
}

// Embedded double quotes are doubled, so a"b becomes "a""b".
QString quoteName(const QString& name) {
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// Embedded single quotes are doubled, so it's becomes 'it''s'.
QString quoteText(const QString& text) {
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// Seventeen significant digits keep the double exact. A whole number gets ".0" so the SQL reads it
// as real (2 gives 2.0). Exponent, nan and inf forms already contain 'e', 'n' or 'i' and are left
// alone.
QString realText(double v) {
    QString s = QString::number(v, 'g', 17);
    if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i'))
        s += QStringLiteral(".0");
    return s;
}

// The decimal number text times 10,000 as an integer literal (halves away from zero), or a real
// literal when it does not fit.
QString scaledLiteral(const QString& number) {
    // The decimal point is dropped and the resulting exponent is tracked. "12.345" gives digits
    // 12345 with 3 decimals, shift 1, result 123450. "1.23456" gives shift -1, so one digit is cut
    // and the cut 6 rounds the rest up to 12346.
    QString mantissa = number;
    int exponent = 0;
    const int e = int(number.indexOf(u'e', 0, Qt::CaseInsensitive));
    if (e >= 0) {
        mantissa = number.left(e);
        exponent = number.mid(e + 1).toInt();
    }
    bool negative = false;
    if (mantissa.startsWith(u'-')) {
        negative = true;
        mantissa.remove(0, 1);
    }
    const int dot = int(mantissa.indexOf(u'.'));
    QString digits = mantissa;
    int decimals = 0;
    if (dot >= 0) {
        digits.remove(dot, 1);
        decimals = int(mantissa.size()) - dot - 1;
    }
    const int shift = 4 + exponent - decimals; // digits * 10^shift
    if (shift >= 0) {
        // More than 20 trailing zeros cannot fit a qint64, so a real literal of the scaled value
        // is returned instead.
        if (shift > 20)
            return realText(number.toDouble() * 10000);
        digits += QString(shift, u'0');
    } else {
        const int cut = -shift;
        // When every digit would be cut, the value is below the scale's resolution and becomes 0.
        // For example "1e-10" has one digit and a cut of 6.
        if (cut > digits.size())
            return QStringLiteral("0");
        // Rounding looks only at the first cut digit, which gives halves away from zero because
        // the sign was removed earlier. A carry through nines can add a digit, so 0.99995 becomes
        // 10000.
        const bool roundUp = digits.at(digits.size() - cut) >= u'5';
        digits.chop(cut);
        if (digits.isEmpty())
            digits = QStringLiteral("0");
        if (roundUp) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[i] == u'9')
                digits[i--] = u'0';
            if (i < 0)
                digits.prepend(u'1');
            else
                digits[i] = QChar(digits[i].unicode() + 1);
        }
    }
    // Leading zeros from inputs such as "0.00005" are stripped. That input ends as "00001" after
    // rounding and becomes 1, or -1 when it was written negative.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    bool ok = false;
    // toLongLong fails when the value is beyond the range of qint64, and the real fallback is used
    // then.
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return realText(number.toDouble() * 10000);
    return QString::number(negative ? -value : value);
}

// A translated expression with what is known of its value.
struct TExpr {
    QString sql;
    // Decides which conversions operators and coerceTo apply. Unknown covers parameters and
    // untyped values.
    Cat cat = Cat::Unknown;
    std::optional<FieldType> field; // exact type of a column or declared parameter
    bool truth = false;             // SQLite truth value 1/0 rather than the engine's -1/0
    bool aggregate = false;
    bool isNull = false;
    std::optional<QString> number; // number literal as written
    std::optional<QString> text;   // text literal
    bool joinedText = false;       // text joined with '&' from a literal: never null
    bool textResult = false;       // a text function's result: text or null, never a number
    // Set only by column(). Unary minus and IS NULL clear it. It controls COLLATE NOCASE on
    // output, GROUP BY and ORDER BY, the '&' fast path, and which UPDATE targets are accepted.
    bool isColumn = false;
    // Filled by column(). sourceTable and sourceField stay empty for computed columns of
    // subqueries and conditions.
    QString columnName, sourceTable, sourceField;

    // The exact type wins, so a Byte column still reports Byte. Without one, the category decides
    // and Unknown reports Text.
    FieldType type() const { return field ? *field : fieldOf(cat); }
};

struct ScopeColumn {
    // The name as the enclosing query sees it, which can differ from the base field, for example
    // "a.ID" from an inlined query with duplicate names.
    QString name;
    FieldType type = FieldType::Text;
    QString table; // base table and field, empty when computed
    QString field;
};

struct ScopeSource {
    // The name used to qualify its columns. A named source without AS uses its own name, and a
    // condition's single source has none.
    QString alias;
    QList<ScopeColumn> columns;
    QString singleTable; // the table itself when the source is a table
};

// An output alias of the SELECT list. Later items and the WHERE, GROUP BY, HAVING and ORDER BY
// clauses can name it, and it resolves to the aliased expression itself.
struct SelectAlias {
    QString name;
    TExpr expr;
};

struct Scope {
    // Filled in FROM order by source(). The order decides which of several equal names findColumn
    // returns first.
    std::vector<ScopeSource> sources;
    bool bare = false; // condition: columns without qualifier
    // Name resolution walks this chain outward, which lets correlated subqueries reach the
    // enclosing query's columns.
    const Scope* outer = nullptr;
    std::vector<SelectAlias> aliases;
    QString extraQualifier; // UPDATE/DELETE through a saved query: its name also qualifies
};

struct SelectResult {
    // A complete SELECT, including any UNION tail and ORDER BY, without markers resolved.
    QString sql;
    QList<ScopeColumn> columns;
    // Set only for a plain non-aggregate SELECT over one table; empty otherwise.
    QString singleTable;
};

// State shared by a statement and the saved queries inlined into it.
struct Context {
    const SchemaLookup& schema;
    // A marker's number indexes this list. Each occurrence gets its own entry, and an anonymous
    // '?' has an empty name.
    QStringList markerNames;
    // Saved queries being inlined right now, innermost last. It detects cycles and limits depth.
    QStringList inlineStack;
    // Saved queries inlined so far in the whole statement, counting repeats.
    int inlined = 0;
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One instance per statement and one per inlined saved query, all sharing the Context. m_declared
// starts with the PARAMETERS list and gains the declarations of inlined queries.
class Translator {
public:
    Translator(Context& ctx, QList<ParameterDecl> declared)
        : m_ctx(ctx), m_declared(std::move(declared)) {}

    QList<ParameterDecl>& declared() { return m_declared; }

    SelectResult select(const SqlSelect& s, const Scope* outer);
    TExpr expr(const SqlExpr& e, Scope& scope);
    QString truth(const SqlExpr& e, Scope& scope) { return asTruth(expr(e, scope)).sql; }
    std::optional<ScopeSource> updateTarget(const QString& name, QString& baseTable,
                                            SqlExprPtr* queryWhere,
                                            std::unique_ptr<SqlStatement>* holder);

    static TExpr asValue(TExpr e);
    static TExpr asTruth(TExpr e);
    static TExpr coerceTo(TExpr e, Cat target);

private:
    QString marker(const QString& name);
    QString source(const SqlSource& src, Scope& scope);
    SelectResult inlineQuery(const QString& name, const QString& sql);
    TExpr column(const ScopeSource& src, const ScopeColumn& col, const Scope& scope);
    std::optional<TExpr> findColumn(const SqlExpr& e, const Scope& scope, bool& ambiguous);
    TExpr name(const SqlExpr& e, Scope& scope);
    TExpr binary(const SqlExpr& e, Scope& scope);
    TExpr call(const SqlExpr& e, Scope& scope);
    TExpr compare(const QString& op, TExpr a, TExpr b);
    void harmonize(TExpr& a, TExpr& b);

    Context& m_ctx;
    QList<ParameterDecl> m_declared;
};

// Even a repeated name gets a new number, so finish lists parameter names in order of appearance
// with repeats. For example, the second marker of a statement carries 1.
QString Translator::marker(const QString& name) {
    m_ctx.markerNames.append(name);
    return kMarkStart + QString::number(m_ctx.markerNames.size() - 1) + kMarkEnd;
}

// A truth value becomes the engine's -1/0, so SQLite's 1 turns into -1. On the server the boolean
// is cast to integer first, because negation is not defined on it.
TExpr Translator::asValue(TExpr e) {
    if (e.truth) {
        // The server's comparisons give booleans, not 1/0.
        e.sql = toServer() ? QStringLiteral("(-CAST(%1 AS integer))").arg(e.sql)
                           : QStringLiteral("(-(%1))").arg(e.sql);
        e.truth = false;
        e.cat = Cat::Boolean;
        e.field = FieldType::Boolean;
    }
    return e;
}

// Text is tested numerically against zero, through jet_val on the server. On SQLite other
// non-truth values are left as written, because SQLite treats any nonzero number as true. The
// server needs an explicit '<> 0' because its conditions must be boolean. NULL is left alone in
// every case.
TExpr Translator::asTruth(TExpr e) {
    if (!e.truth && !e.isNull && e.cat == Cat::Text)
        e.sql = toServer() ? QStringLiteral("(jet_val(%1) <> 0)").arg(e.sql)
                           : QStringLiteral("(%1 <> 0)").arg(e.sql);
    else if (!e.truth && !e.isNull && toServer())
        e.sql = QStringLiteral("(%1 <> 0)").arg(e.sql);
    e.truth = true;
    return e;
}

// Adjusts a literal or numeric operand to the storage of the other operand's category.
TExpr Translator::coerceTo(TExpr e, Cat target) {
    // NULL stays untyped so it can pair with any category.
    if (e.isNull)
        return e;
    // Toward Currency, a number literal is scaled exactly as written. A text literal is converted
    // only when it reads as a number, so '1.5' becomes 15000. Other numeric or truth values are
    // multiplied at run time. Anything else, such as a text column, is returned unchanged.
    if (target == Cat::Currency && e.cat != Cat::Currency) {
        if (e.number) {
            e.sql = scaledLiteral(*e.number);
        } else if (e.text) {
            bool ok = false;
            e.text->trimmed().toDouble(&ok);
            if (!ok)
                return e;
            e.sql = scaledLiteral(e.text->trimmed());
        } else if (isNumeric(e.cat) || e.truth) {
            e = asValue(e);
            e.sql = QStringLiteral("(%1 * 10000)").arg(e.sql);
        } else {
            return e;
        }
        e.cat = Cat::Currency;
        e.field = FieldType::Currency;
        e.number.reset();
        e.text.reset();
        return e;
    }
    // A text literal that parses as a date becomes a day-number literal when the other side is a
    // date, so '1/2/2000' compares with a date column. Text that does not parse is left as text.
    if (target == Cat::Date && e.text) {
        if (const auto days = SqlTokenizer::parseDate(*e.text)) {
            e.sql = realText(*days);
            e.cat = Cat::Date;
            e.field = FieldType::DateTime;
            e.text.reset();
        }
        return e;
    }
    // A truth value meeting a Boolean takes the -1/0 storage, so a comparison can be compared with
    // a yes/no field.
    if (target == Cat::Boolean && e.truth)
        return asValue(e);
    return e;
}

// Only Currency, Date and Boolean have storage that differs from their written form, so only those
// pull the other side toward them. b is adjusted first, and a is then checked against b's possibly
// new category.
void Translator::harmonize(TExpr& a, TExpr& b) {
    if (a.cat == Cat::Currency || a.cat == Cat::Date || a.cat == Cat::Boolean)
        b = coerceTo(b, a.cat);
    if (b.cat == Cat::Currency || b.cat == Cat::Date || b.cat == Cat::Boolean)
        a = coerceTo(a, b.cat);
}

// Truth values are turned into -1/0 before comparing, so (x > 1) = True compares -1 with -1. When
// either side is text the comparison ignores case.
TExpr Translator::compare(const QString& op, TExpr a, TExpr b) {
    a = asValue(a);
    b = asValue(b);
    harmonize(a, b);
    TExpr r;
    r.truth = true;
    r.cat = Cat::Boolean;
    r.aggregate = a.aggregate || b.aggregate;
    const bool text = a.cat == Cat::Text || b.cat == Cat::Text;
    r.sql = QStringLiteral("(%1 %2 %3%4)")
                .arg(a.sql, op, b.sql, text ? QStringLiteral(" COLLATE NOCASE") : QString());
    return r;
}

// Converts a value to the engine's text form inside SQL.
QString textOf(const TExpr& e) {
    if (e.cat == Cat::Text || e.isNull)
        return e.sql;
    const TExpr v = Translator::asValue(e);
    const char* kind = v.cat == Cat::Date ? "D" : v.cat == Cat::Currency ? "C" : "N";
    if (v.cat == Cat::Unknown)
        kind = "T";
    return QStringLiteral("jet_text(%1, '%2')").arg(v.sql, QLatin1String(kind));
}

// Gives the same kind letters as textOf, quoted for SQL, for FORMAT. Text, Unknown and Binary all
// report 'T'.
QString kindOf(const TExpr& e) {
    switch (e.cat) {
    case Cat::Date:
        return QStringLiteral("'D'");
    case Cat::Currency:
        return QStringLiteral("'C'");
    case Cat::Integer:
    case Cat::Real:
    case Cat::Boolean:
        return QStringLiteral("'N'");
    default:
        return QStringLiteral("'T'");
    }
}

// Currency is unscaled to a real, so 15000 becomes 1.5. Functions that expect plain numbers take
// this form.
QString plainNumber(const TExpr& e) {
    const TExpr v = Translator::asValue(e);
    if (v.cat == Cat::Currency)
        return QStringLiteral("(%1 / 10000.0)").arg(v.sql);
    return v.sql;
}

TExpr Translator::column(const ScopeSource& src, const ScopeColumn& col, const Scope& scope) {
    TExpr r;
    // Conditions and unaliased sources emit a bare column name. Otherwise the alias qualifies it,
    // as in "o"."ID".
    r.sql = scope.bare || src.alias.isEmpty() ? quoteName(col.name)
                                              : quoteName(src.alias) + u'.' + quoteName(col.name);
    r.field = col.type;
    r.cat = catOf(col.type);
    r.isColumn = true;
    r.columnName = col.name;
    r.sourceTable = col.table;
    r.sourceField = col.field;
    return r;
}

// For a qualified name, each stage runs only when the ones before it found nothing. It tries the
// source alias (or the UPDATE/DELETE query name), then a column literally named "q.n", then a
// column whose base table and field match, and in a bare condition the name with the qualifier
// ignored. An unqualified name is searched in every source.
std::optional<TExpr> Translator::findColumn(const SqlExpr& e, const Scope& scope, bool& ambiguous) {
    const QString& q = e.qualifier;
    const QString& n = e.text;
    std::optional<TExpr> found;
    int matches = 0;
    // The first match is kept and all matches are counted, so ambiguity is reported only within
    // the stage that matched.
    auto consider = [&](const ScopeSource& src, const ScopeColumn& col) {
        if (matches++ == 0)
            found = column(src, col, scope);
    };
    if (!q.isEmpty()) {
        for (const auto& src : scope.sources)
            if (sameName(src.alias, q) || sameName(scope.extraQualifier, q))
                for (const auto& col : src.columns)
                    if (sameName(col.name, n))
                        consider(src, col);
        if (matches == 0)
            for (const auto& src : scope.sources)
                for (const auto& col : src.columns)
                    if (sameName(col.name, q + u'.' + n))
                        consider(src, col);
        if (matches == 0)
            for (const auto& src : scope.sources)
                for (const auto& col : src.columns)
                    if (sameName(col.table, q) && sameName(col.field, n))
                        consider(src, col);
        if (matches == 0 && scope.bare)
            for (const auto& src : scope.sources)
                for (const auto& col : src.columns)
                    if (sameName(col.name, n))
                        consider(src, col);
    } else {
        for (const auto& src : scope.sources)
            for (const auto& col : src.columns)
                if (sameName(col.name, n))
                    consider(src, col);
    }
    ambiguous = matches > 1;
    return found;
}

// The lookup order is declared parameters (by the full dotted name), then columns scope by scope
// outward, then that scope's SELECT aliases, then Date, Now or Time written without parentheses. A
// name that matches none of these becomes a parameter marker under its full name.
TExpr Translator::name(const SqlExpr& e, Scope& scope) {
    const QString full = e.qualifier.isEmpty() ? e.text : e.qualifier + u'.' + e.text;
    for (const auto& p : m_declared) {
        if (sameName(p.name, full)) {
            TExpr r;
            r.sql = marker(p.name);
            r.field = p.type;
            r.cat = catOf(p.type);
            return r;
        }
    }
    for (const Scope* s = &scope; s; s = s->outer) {
        bool ambiguous = false;
        if (auto col = findColumn(e, *s, ambiguous)) {
            // Ambiguity is checked only in the scope that matched, so an inner scope's column
            // shadows an outer one without error.
            if (ambiguous)
                raise(SqlError::AmbiguousField,
                      QStringLiteral("The field '%1' could refer to more than one table listed in "
                                     "the FROM clause.")
                          .arg(full));
            return *col;
        }
        // Aliases are tried after the columns of the same scope, so a real column wins over an
        // output alias of the same name. A qualified name never matches an alias.
        if (e.qualifier.isEmpty())
            for (const auto& a : s->aliases)
                if (sameName(a.name, e.text))
                    return a.expr;
    }
    if (e.qualifier.isEmpty()) {
        static const QStringList niladic = {"Date", "Now", "Time"};
        for (const auto& f : niladic) {
            if (sameName(f, e.text)) {
                // A synthetic call with no arguments, so Date behaves like Date().
                SqlExpr callExpr;
                callExpr.kind = SqlExpr::Kind::Call;
                callExpr.text = f;
                return call(callExpr, scope);
            }
        }
    }
    TExpr r;
    r.sql = marker(full);
    return r;
}

// Both operands are translated before anything is emitted, left first, so markers are numbered in
// source order.
TExpr Translator::binary(const SqlExpr& e, Scope& scope) {
    const QString& op = e.text;
    TExpr a = expr(*e.args[0], scope);
    TExpr b = expr(*e.args[1], scope);
    TExpr r;
    r.aggregate = a.aggregate || b.aggregate;
    if (op == "AND" || op == "OR") {
        r.sql = QStringLiteral("(%1 %2 %3)").arg(asTruth(a).sql, op, asTruth(b).sql);
        r.truth = true;
        r.cat = Cat::Boolean;
        return r;
    }
    if (op == "XOR") {
        // Both sides are reduced to truth values and compared, so the result is true exactly when
        // one of them is true.
        r.sql = QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(asTruth(a).sql, asTruth(b).sql);
        r.truth = true;
        r.cat = Cat::Boolean;
        return r;
    }
    // The result of compare lacks the operands' aggregate flags; taking them from r keeps HAVING
    // and WHERE checks working.
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        TExpr c = compare(op, std::move(a), std::move(b));
        c.aggregate = r.aggregate;
        return c;
    }
    // The fast path needs at least one literal or literal-joined side and both sides known to be
    // text. It joins with '||' and turns the non-literal sides from NULL into '', so 'Mr ' &
    // [Name] gives ('Mr ' || coalesce("Name", '')). Every other case goes through jet_concat on
    // the text forms.
    if (op == "&") {
        // A literal joined with text columns needs none of the null and number handling.
        auto plain = [](const TExpr& e) { return e.text.has_value() || e.joinedText; };
        auto text = [&](const TExpr& e) {
            return plain(e) || e.textResult ||
                   (e.isColumn && (e.type() == FieldType::Text || e.type() == FieldType::Memo));
        };
        if ((plain(a) || plain(b)) && text(a) && text(b)) {
            auto side = [&](const TExpr& e) {
                return plain(e) ? e.sql : QStringLiteral("coalesce(%1, '')").arg(e.sql);
            };
            r.sql = QStringLiteral("(%1 || %2)").arg(side(a), side(b));
            r.joinedText = true;
            r.cat = Cat::Text;
            return r;
        }
        r.sql = QStringLiteral("jet_concat(%1, %2)").arg(textOf(a), textOf(b));
        r.cat = Cat::Text;
        return r;
    }
    // Arithmetic works on -1/0 values, not on truth values.
    a = asValue(a);
    b = asValue(b);
    // '+' on two texts joins them with '||'. Unlike '&', a NULL side then makes the result NULL.
    if (op == "+" && a.cat == Cat::Text && b.cat == Cat::Text) {
        r.sql = QStringLiteral("(%1 || %2)").arg(a.sql, b.sql);
        r.cat = Cat::Text;
        return r;
    }
    if (op == "+" || op == "-") {
        // Date minus date gives a real number of days. A date with a number gives a date, and
        // currency is unscaled first, so #1/2/2000# + 1 is one day later.
        if (a.cat == Cat::Date && b.cat == Cat::Date && op == "-") {
            r.sql = QStringLiteral("(%1 - %2)").arg(a.sql, b.sql);
            r.cat = Cat::Real;
            return r;
        }
        if (a.cat == Cat::Date || b.cat == Cat::Date) {
            r.sql = QStringLiteral("(%1 %2 %3)").arg(plainNumber(a), op, plainNumber(b));
            r.cat = Cat::Date;
            return r;
        }
        // When currency is involved, both sides are brought to the scaled form. An Unknown side
        // takes the other side's category, except that text yields Unknown. Any other mixture is
        // Real.
        if (a.cat == Cat::Currency || b.cat == Cat::Currency) {
            a = coerceTo(a, Cat::Currency);
            b = coerceTo(b, Cat::Currency);
            r.cat = Cat::Currency;
        } else if (a.cat == Cat::Integer && b.cat == Cat::Integer) {
            r.cat = Cat::Integer;
        } else if (a.cat == Cat::Unknown || b.cat == Cat::Unknown) {
            r.cat = a.cat == Cat::Unknown ? b.cat : a.cat;
            if (r.cat == Cat::Text)
                r.cat = Cat::Unknown;
        } else {
            r.cat = Cat::Real;
        }
        r.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
        return r;
    }
    if (op == "*") {
        // Both factors carry the factor 10,000, so the product is divided once to get back to one
        // scale. For example, 2 (20000) times 3 (30000) gives 600000000 / 10000 = 60000, which is
        // 6. Currency times a plain number is already scaled once.
        if (a.cat == Cat::Currency && b.cat == Cat::Currency) {
            r.sql = QStringLiteral("(%1 * %2 / 10000)").arg(realCast(a.sql), b.sql);
            r.cat = Cat::Currency;
        } else {
            r.sql = QStringLiteral("(%1 * %2)").arg(a.sql, b.sql);
            if (a.cat == Cat::Currency || b.cat == Cat::Currency)
                r.cat = Cat::Currency;
            else if (a.cat == Cat::Integer && b.cat == Cat::Integer)
                r.cat = Cat::Integer;
            else
                r.cat = Cat::Real;
        }
        return r;
    }
    // The dividend is cast to real so integers do not divide as integers. A number divided by
    // currency multiplies by 10,000 to cancel the scale: 6 over 2 (20000) gives 60000 / 20000 = 3.
    // Two currencies cancel each other, and currency divided by a number stays currency.
    if (op == "/") {
        if (b.cat == Cat::Currency && a.cat != Cat::Currency) {
            r.sql = QStringLiteral("(%1 * 10000 / %2)").arg(realCast(a.sql), b.sql);
            r.cat = Cat::Real;
        } else {
            r.sql = QStringLiteral("(%1 / %2)").arg(realCast(a.sql), b.sql);
            r.cat = a.cat == Cat::Currency && b.cat != Cat::Currency ? Cat::Currency : Cat::Real;
        }
        return r;
    }
    // Both operands are unscaled and passed through jet_cint before the SQL integer operator.
    // Integer division thus uses '/' on integers, and MOD uses '%'.
    if (op == "\\" || op == "MOD") {
        r.sql = QStringLiteral("(jet_cint(%1) %2 jet_cint(%3))")
                    .arg(plainNumber(a), op == "MOD" ? QStringLiteral("%") : QStringLiteral("/"),
                         plainNumber(b));
        r.cat = Cat::Integer;
        return r;
    }
    if (op == "^") {
        r.sql = QStringLiteral("jet_pow(%1, %2)").arg(plainNumber(a), plainNumber(b));
        r.cat = Cat::Real;
        return r;
    }
    // Reached only by an operator no branch above handles.
    raise(SqlError::SyntaxInExpression, QStringLiteral("Unknown operator '%1'.").arg(op));
}

TExpr Translator::call(const SqlExpr& e, Scope& scope) {
    // Every argument is translated before the function is chosen, so markers inside arguments are
    // numbered in order even when the call later fails.
    const QString fn = e.text.toUpper();
    std::vector<TExpr> args;
    bool aggregateArg = false;
    for (const auto& a : e.args) {
        args.push_back(expr(*a, scope));
        aggregateArg = aggregateArg || args.back().aggregate;
    }
    const int n = int(args.size());
    // Also refuses '*' for any function but COUNT.
    auto arity = [&](int lo, int hi) {
        if (n < lo || n > hi || (e.star && fn != "COUNT"))
            raise(SqlError::SyntaxInExpression,
                  QStringLiteral("Wrong number of arguments used with function '%1' in query "
                                 "expression.")
                      .arg(e.text));
    };
    TExpr r;
    r.aggregate = aggregateArg;
    auto textArg = [&](int i) { return textOf(args[size_t(i)]); };
    auto numArg = [&](int i) { return plainNumber(args[size_t(i)]); };
    // The argument is turned into a value, and a date-like text literal becomes a day number.
    auto dateArg = [&](int i) { return coerceTo(asValue(args[size_t(i)]), Cat::Date).sql; };

    // An aggregate inside an aggregate is refused, and the result is marked aggregate for the
    // WHERE, GROUP BY and HAVING checks. SUM of booleans gives Integer. AVG keeps currency and
    // otherwise gives Real. MIN and MAX keep the exact type, and text becomes Real except under
    // MIN and MAX.
    if (fn == "COUNT" || fn == "SUM" || fn == "AVG" || fn == "MIN" || fn == "MAX") {
        if (aggregateArg)
            raise(SqlError::SyntaxInExpression,
                  QStringLiteral("Cannot have aggregate function in expression (%1).").arg(e.text));
        r.aggregate = true;
        if (fn == "COUNT") {
            if (!e.star)
                arity(1, 1);
            r.sql = e.star ? QStringLiteral("COUNT(*)")
                           : QStringLiteral("COUNT(%1)").arg(asValue(args[0]).sql);
            r.cat = Cat::Integer;
            return r;
        }
        arity(1, 1);
        const TExpr a = asValue(args[0]);
        if (fn == "SUM") {
            r.cat = a.cat == Cat::Boolean ? Cat::Integer : a.cat;
        } else if (fn == "AVG") {
            r.cat = a.cat == Cat::Currency ? Cat::Currency : Cat::Real;
        } else {
            r.cat = a.cat;
            r.field = a.field;
        }
        if (r.cat == Cat::Text && fn != "MIN" && fn != "MAX")
            r.cat = Cat::Real;
        // Only non-column text gets NOCASE here, matching the rule for output and ORDER BY
        // expressions.
        const bool nocase = a.cat == Cat::Text && !a.isColumn;
        r.sql = QStringLiteral("%1(%2%3)")
                    .arg(fn, a.sql, nocase ? QStringLiteral(" COLLATE NOCASE") : QString());
        return r;
    }
    // '*' with any other function always fails, because arity refuses it.
    if (e.star)
        arity(-1, -1);
    // The condition becomes a truth value and the branches are harmonized with each other. The
    // category comes from the first branch unless it is NULL or Unknown. Two different known
    // categories give Real when both are numeric and Text when either is text.
    if (fn == "IIF") {
        arity(3, 3);
        TExpr a = asValue(args[1]);
        TExpr b = asValue(args[2]);
        harmonize(a, b);
        r.sql = QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)")
                    .arg(asTruth(args[0]).sql, a.sql, b.sql);
        r.cat = a.isNull || a.cat == Cat::Unknown ? b.cat : a.cat;
        if (a.cat != b.cat && !a.isNull && !b.isNull && a.cat != Cat::Unknown &&
            b.cat != Cat::Unknown) {
            if (isNumeric(a.cat) && isNumeric(b.cat))
                r.cat = Cat::Real;
            else if (a.cat == Cat::Text || b.cat == Cat::Text)
                r.cat = Cat::Text;
        }
        return r;
    }
    // Without a second argument the default is '' for text or unknown values and 0 otherwise. The
    // 0 is a number literal, so harmonize can scale it exactly against currency.
    if (fn == "NZ") {
        arity(1, 2);
        TExpr a = asValue(args[0]);
        TExpr b;
        if (n == 2) {
            b = asValue(args[1]);
        } else if (a.cat == Cat::Text || a.cat == Cat::Unknown) {
            b.sql = QStringLiteral("''");
            b.cat = Cat::Text;
        } else {
            b.sql = QStringLiteral("0");
            b.number = QStringLiteral("0");
            b.cat = Cat::Integer;
        }
        harmonize(a, b);
        r.sql = QStringLiteral("COALESCE(%1, %2)").arg(a.sql, b.sql);
        r.cat = a.cat == Cat::Unknown ? b.cat : a.cat;
        r.field = a.field;
        return r;
    }
    if (fn == "ISNULL") {
        arity(1, 1);
        r.sql = QStringLiteral("(%1 IS NULL)").arg(asValue(args[0]).sql);
        r.truth = true;
        r.cat = Cat::Boolean;
        return r;
    }
    // r.cat is set before each group of functions and changes to Integer, Real and then Date as
    // the groups go on. A function can therefore leave it unset when its group's default applies.
    r.cat = Cat::Text;
    if (fn == "TRIM" || fn == "LTRIM" || fn == "RTRIM") {
        arity(1, 1);
        // Only these three functions are marked textResult, which lets their output take the '&'
        // fast path.
        r.sql = QStringLiteral("%1(%2, ' ')").arg(fn, textArg(0));
        r.textResult = true;
        return r;
    }
    if (fn == "UCASE" || fn == "LCASE") {
        arity(1, 1);
        r.sql = QStringLiteral("jet_%1(%2)").arg(fn.toLower(), textArg(0));
        return r;
    }
    if (fn == "LEFT" || fn == "RIGHT") {
        arity(2, 2);
        r.sql = QStringLiteral("jet_%1(%2, %3)").arg(fn.toLower(), textArg(0), numArg(1));
        return r;
    }
    if (fn == "MID") {
        arity(2, 3);
        // A missing length is passed as NULL to jet_mid.
        r.sql = QStringLiteral("jet_mid(%1, %2, %3)")
                    .arg(textArg(0), numArg(1), n == 3 ? numArg(2) : QStringLiteral("NULL"));
        return r;
    }
    if (fn == "FORMAT") {
        arity(1, 2);
        const TExpr v = asValue(args[0]);
        // The kind letter tells the formatter how the stored value must be read, for example
        // scaled currency or a day-number date.
        r.sql = QStringLiteral("jet_format(%1, %2, %3)")
                    .arg(v.sql, n == 2 ? textArg(1) : QStringLiteral("''"), kindOf(v));
        return r;
    }
    if (fn == "CSTR") {
        arity(1, 1);
        // CStr is exactly the text form that '&' and the text functions use.
        r.sql = textArg(0);
        return r;
    }
    if (fn == "STR") {
        arity(1, 1);
        r.sql = QStringLiteral("jet_str(%1)").arg(numArg(0));
        return r;
    }
    if (fn == "SPACE") {
        arity(1, 1);
        r.sql = QStringLiteral("jet_space(%1)").arg(numArg(0));
        return r;
    }
    r.cat = Cat::Integer;
    if (fn == "LEN") {
        arity(1, 1);
        r.sql = QStringLiteral("jet_len(%1)").arg(textArg(0));
        return r;
    }
    if (fn == "INSTR") {
        arity(2, 3);
        // The two-argument form starts at 1. The three-argument form takes the start position as
        // its first argument.
        if (n == 2)
            r.sql = QStringLiteral("jet_instr(1, %1, %2)").arg(textArg(0), textArg(1));
        else
            r.sql = QStringLiteral("jet_instr(%1, %2, %3)").arg(numArg(0), textArg(1), textArg(2));
        return r;
    }
    // The interval letter handed to jet_datepart for each function.
    static const QHash<QString, QString> dateParts = {
        {"YEAR", "yyyy"}, {"MONTH", "m"},  {"DAY", "d"},     {"HOUR", "h"},
        {"MINUTE", "n"},  {"SECOND", "s"}, {"WEEKDAY", "w"},
    };
    if (dateParts.contains(fn)) {
        arity(1, 1);
        r.sql = QStringLiteral("jet_datepart('%1', %2)").arg(dateParts.value(fn), dateArg(0));
        return r;
    }
    // CInt, CLng and CByte all share jet_cint, so their result range is the same.
    if (fn == "CINT" || fn == "CLNG" || fn == "CBYTE") {
        arity(1, 1);
        r.sql = QStringLiteral("jet_cint(%1)").arg(numArg(0));
        return r;
    }
    if (fn == "SGN") {
        arity(1, 1);
        r.sql = QStringLiteral("jet_sgn(%1)").arg(asValue(args[0]).sql);
        return r;
    }
    r.cat = Cat::Real;
    if (fn == "CDBL" || fn == "CSNG") {
        arity(1, 1);
        r.sql = realCast(numArg(0));
        return r;
    }
    if (fn == "VAL") {
        arity(1, 1);
        r.sql = QStringLiteral("jet_val(%1)").arg(textArg(0));
        return r;
    }
    // Int and Fix of an integer stay Integer; any other argument gives Real.
    if (fn == "INT" || fn == "FIX") {
        arity(1, 1);
        r.sql = QStringLiteral("jet_%1(%2)").arg(fn.toLower(), numArg(0));
        r.cat = args[0].cat == Cat::Integer ? Cat::Integer : Cat::Real;
        return r;
    }
    if (fn == "ABS") {
        arity(1, 1);
        const TExpr a = asValue(args[0]);
        r.sql = QStringLiteral("ABS(%1)").arg(a.sql);
        // Unknown or text arguments give Real; every other category is kept, including currency,
        // which stays scaled.
        r.cat = a.cat == Cat::Unknown || a.cat == Cat::Text ? Cat::Real : a.cat;
        return r;
    }
    if (fn == "ROUND") {
        arity(1, 2);
        const TExpr a = asValue(args[0]);
        const QString digits = n == 2 ? numArg(1) : QStringLiteral("0");
        // A scaled currency value has four extra decimal places, so the digit count is lowered by
        // 4: Round(c, 2) passes -2 for the scaled value.
        if (a.cat == Cat::Currency) {
            r.sql = QStringLiteral("jet_round(%1, (%2) - 4)").arg(a.sql, digits);
            r.cat = Cat::Currency;
        } else {
            r.sql = QStringLiteral("jet_round(%1, %2)").arg(a.sql, digits);
        }
        return r;
    }
    if (fn == "CCUR") {
        arity(1, 1);
        const TExpr a = asValue(args[0]);
        r.cat = Cat::Currency;
        // A value already in currency is used as it is. Any other value is multiplied by 10,000
        // and rounded at run time, and a number literal is scaled exactly at translation time
        // instead.
        r.sql =
            a.cat == Cat::Currency ? a.sql : QStringLiteral("jet_round(%1 * 10000, 0)").arg(a.sql);
        if (a.number)
            r.sql = scaledLiteral(*a.number);
        return r;
    }
    if (fn == "LINESUBTOTAL" || fn == "LINEAMOUNT" || fn == "LINEMARKUP") {
        // LineSubtotal(AdjustedCharge, Units, Markup, Freight): a line's amount as the program
        // works it out, to the currency's four decimals; LineAmount the same to the cent, as the
        // quote window totals it; LineMarkup(AdjustedCharge, Units, Markup) the markup in it, to
        // the cent.
        const int count = fn == "LINEMARKUP" ? 3 : 4;
        arity(count, count);
        const TExpr charge = asValue(args[0]);
        // The charge is converted to scaled currency in the same way as CCur. The other arguments
        // are passed as plain numbers.
        QString chargeSql = charge.cat == Cat::Currency
                                ? charge.sql
                                : QStringLiteral("jet_round(%1 * 10000, 0)").arg(charge.sql);
        if (charge.number)
            chargeSql = scaledLiteral(*charge.number);
        QStringList values = {chargeSql};
        for (int i = 1; i < count; ++i)
            values.append(numArg(i));
        r.cat = Cat::Currency;
        r.sql = QStringLiteral("jet_%1(%2)").arg(fn.toLower(), values.join(QStringLiteral(", ")));
        return r;
    }
    if (fn == "CBOOL") {
        arity(1, 1);
        // The result is a -1/0 value, not a truth value, so it can be stored or compared with
        // yes/no fields directly.
        r.sql = QStringLiteral("(-(%1 <> 0))").arg(asValue(args[0]).sql);
        r.cat = Cat::Boolean;
        return r;
    }
    r.cat = Cat::Date;
    if (fn == "NOW" || fn == "DATE" || fn == "TIME") {
        arity(0, 0);
        r.sql = QStringLiteral("jet_%1()").arg(fn.toLower());
        return r;
    }
    if (fn == "CDATE" || fn == "DATEVALUE") {
        arity(1, 1);
        // A date-like text literal is converted at translation time. Any other value is converted
        // by jet_cdate at run time, and DateValue then drops the time with jet_int.
        const TExpr a = coerceTo(asValue(args[0]), Cat::Date);
        r.sql = a.cat == Cat::Date ? a.sql : QStringLiteral("jet_cdate(%1)").arg(a.sql);
        if (fn == "DATEVALUE")
            r.sql = QStringLiteral("jet_int(%1)").arg(r.sql);
        return r;
    }
    if (fn == "DATESERIAL") {
        arity(3, 3);
        r.sql = QStringLiteral("jet_dateserial(%1, %2, %3)").arg(numArg(0), numArg(1), numArg(2));
        return r;
    }
    if (fn == "DATEADD") {
        arity(3, 3);
        r.sql = QStringLiteral("jet_dateadd(%1, %2, %3)").arg(textArg(0), numArg(1), dateArg(2));
        return r;
    }
    if (fn == "DATEDIFF") {
        arity(3, 3);
        r.sql = QStringLiteral("jet_datediff(%1, %2, %3)").arg(textArg(0), dateArg(1), dateArg(2));
        r.cat = Cat::Integer;
        return r;
    }
    // Reached by every name no branch above knows.
    raise(SqlError::UndefinedFunction,
          QStringLiteral("Undefined function '%1' in expression.").arg(e.text));
}

TExpr Translator::expr(const SqlExpr& e, Scope& scope) {
    TExpr r;
    switch (e.kind) {
    case SqlExpr::Kind::Null:
        r.sql = QStringLiteral("NULL");
        r.isNull = true;
        return r;
    // A literal that fits qint64 is Integer and any other is Real. A whole number too large for
    // qint64 is rewritten as a real literal, so 99999999999999999999 turns into 1e+20, not an
    // integer the database may refuse.
    case SqlExpr::Kind::Number: {
        r.sql = e.text;
        r.number = e.text;
        bool ok = false;
        e.text.toLongLong(&ok);
        r.cat = ok ? Cat::Integer : Cat::Real;
        if (!ok && !e.text.contains(u'.') && !e.text.contains(u'e', Qt::CaseInsensitive))
            r.sql = realText(e.text.toDouble());
        return r;
    }
    case SqlExpr::Kind::String:
        r.sql = quoteText(e.text);
        r.text = e.text;
        r.cat = Cat::Text;
        return r;
    case SqlExpr::Kind::Date:
        r.sql = realText(e.date);
        r.cat = Cat::Date;
        return r;
    // True is written -1 as the engine stores it; it is a value, not a truth value.
    case SqlExpr::Kind::Boolean:
        r.sql = e.boolValue ? QStringLiteral("-1") : QStringLiteral("0");
        r.cat = Cat::Boolean;
        return r;
    case SqlExpr::Kind::Name:
        return name(e, scope);
    case SqlExpr::Kind::Anonymous:
        r.sql = marker(QString());
        return r;
    case SqlExpr::Kind::Unary: {
        TExpr a = expr(*e.args[0], scope);
        if (e.text == "NOT") {
            r.sql = QStringLiteral("(NOT %1)").arg(asTruth(a).sql);
            r.truth = true;
            r.cat = Cat::Boolean;
            r.aggregate = a.aggregate;
            return r;
        }
        // Unary plus returns the value untouched, so it still counts as a column. Negating a
        // number literal is folded into the literal text, so -5 stays a literal that scaledLiteral
        // can read, and --5 becomes 5.
        a = asValue(a);
        if (e.text == "+")
            return a;
        if (a.number) {
            const QString negated =
                a.number->startsWith(u'-') ? a.number->mid(1) : u'-' + *a.number;
            a.number = negated;
            a.sql = u'(' + negated + u')';
            return a;
        }
        a.sql = QStringLiteral("(- %1)").arg(a.sql);
        a.isColumn = false;
        return a;
    }
    case SqlExpr::Kind::Binary:
        return binary(e, scope);
    case SqlExpr::Kind::IsNull:
        // The operand is turned into a value first, so a comparison tested for NULL is still valid
        // SQL.
        r = asValue(expr(*e.args[0], scope));
        r.sql = QStringLiteral("(%1 IS %2NULL)")
                    .arg(r.sql, e.negated ? QStringLiteral("NOT ") : QString());
        r.truth = true;
        r.cat = Cat::Boolean;
        r.isColumn = false;
        return r;
    case SqlExpr::Kind::Between: {
        TExpr a = asValue(expr(*e.args[0], scope));
        TExpr lo = asValue(expr(*e.args[1], scope));
        TExpr hi = asValue(expr(*e.args[2], scope));
        // The bounds are harmonized with the tested value one at a time, so a date column brings
        // both text bounds to day numbers.
        harmonize(a, lo);
        harmonize(a, hi);
        const bool text = a.cat == Cat::Text || lo.cat == Cat::Text || hi.cat == Cat::Text;
        r.sql = QStringLiteral("(%1%2 %3BETWEEN %4 AND %5)")
                    .arg(a.sql, text ? QStringLiteral(" COLLATE NOCASE") : QString(),
                         e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql);
        r.truth = true;
        r.cat = Cat::Boolean;
        r.aggregate = a.aggregate || lo.aggregate || hi.aggregate;
        return r;
    }
    case SqlExpr::Kind::In: {
        TExpr a = asValue(expr(*e.args[0], scope));
        QStringList items;
        bool text = a.cat == Cat::Text;
        // A subquery must return exactly one column. It is translated with this scope as outer, so
        // it may refer to the current row.
        if (e.select) {
            const SelectResult sub = select(*e.select, &scope);
            if (sub.columns.size() != 1)
                raise(SqlError::SyntaxInExpression,
                      QStringLiteral("A subquery used with IN must return exactly one field."));
            items.append(sub.sql);
            text = text || catOf(sub.columns[0].type) == Cat::Text;
        } else {
            for (size_t i = 1; i < e.args.size(); ++i) {
                TExpr item = asValue(expr(*e.args[i], scope));
                // Each item is harmonized against a copy of the tested value, so the items are
                // coerced to its category while it stays the same for the next item.
                TExpr probe = a;
                harmonize(probe, item);
                text = text || item.cat == Cat::Text;
                a.aggregate = a.aggregate || item.aggregate;
                items.append(item.sql);
            }
        }
        r.sql = QStringLiteral("(%1%2 %3IN (%4))")
                    .arg(a.sql, text ? QStringLiteral(" COLLATE NOCASE") : QString(),
                         e.negated ? QStringLiteral("NOT ") : QString(), items.join(", "));
        r.truth = true;
        r.cat = Cat::Boolean;
        r.aggregate = a.aggregate;
        return r;
    }
    case SqlExpr::Kind::Like: {
        const TExpr a = expr(*e.args[0], scope);
        const TExpr p = expr(*e.args[1], scope);
        // Both sides go through their text forms, so numbers and dates can be matched against
        // patterns.
        r.sql = QStringLiteral("(%1jet_like(%2, %3))")
                    .arg(e.negated ? QStringLiteral("NOT ") : QString(), textOf(a), textOf(p));
        r.truth = true;
        r.cat = Cat::Boolean;
        r.aggregate = a.aggregate || p.aggregate;
        return r;
    }
    case SqlExpr::Kind::Call:
        return call(e, scope);
    case SqlExpr::Kind::Subquery: {
        // Translated with this scope as outer, so the subquery may be correlated with the
        // enclosing row.
        const SelectResult sub = select(*e.select, &scope);
        if (sub.columns.size() != 1)
            raise(SqlError::SyntaxInExpression,
                  QStringLiteral("A subquery used as a value must return exactly one field."));
        r.sql = u'(' + sub.sql + u')';
        r.field = sub.columns[0].type;
        r.cat = catOf(sub.columns[0].type);
        return r;
    }
    case SqlExpr::Kind::Exists: {
        // EXISTS accepts any number of columns.
        const SelectResult sub = select(*e.select, &scope);
        r.sql = QStringLiteral("(EXISTS (%1))").arg(sub.sql);
        r.truth = true;
        r.cat = Cat::Boolean;
        return r;
    }
    }
    raise(SqlError::SyntaxInExpression, QStringLiteral("Unsupported expression."));
}

SelectResult Translator::inlineQuery(const QString& name, const QString& sql) {
    // A saved query already being inlined higher in the chain is refused as circular.
    for (const auto& open : m_ctx.inlineStack)
        if (sameName(open, name))
            raise(SqlError::TooComplex,
                  QStringLiteral("Circular reference caused by query '%1'.").arg(name));
    // The depth is checked before the count is raised, and every inlined query counts toward the
    // total, even repeats of the same one.
    if (m_ctx.inlineStack.size() >= kMaxInlineDepth || ++m_ctx.inlined > kMaxInlinedQueries)
        raise(
            SqlError::TooComplex,
            QStringLiteral("Query is too complex: too many saved queries used ('%1').").arg(name));
    const SqlStatement stmt = SqlParser::parseStatement(sql);
    if (stmt.kind != TranslatedSql::Kind::Select)
        raise(SqlError::UnknownSource,
              QStringLiteral("Query '%1' is not a SELECT query and cannot be used as a source.")
                  .arg(name));
    m_ctx.inlineStack.append(name);
    // A separate Translator with the saved query's own declarations and no outer scope, so the
    // saved query cannot see the caller's columns. The marker list is shared, so numbering
    // continues.
    Translator inner(m_ctx, stmt.parameters);
    SelectResult result = inner.select(*stmt.select, nullptr);
    m_ctx.inlineStack.removeLast();
    // Parameters declared by the inlined query are added to the caller's declarations unless one
    // of the same name exists already.
    for (const auto& p : inner.declared()) {
        bool known = false;
        for (const auto& q : m_declared)
            known = known || sameName(p.name, q.name);
        if (!known)
            m_declared.append(p);
    }
    return result;
}

QString Translator::source(const SqlSource& src, Scope& scope) {
    switch (src.kind) {
    case SqlSource::Kind::Named: {
        // Without AS the source name doubles as its alias, and a second use of the same alias in
        // one FROM is refused.
        const QString alias = src.alias.isEmpty() ? src.name : src.alias;
        for (const auto& s : scope.sources)
            if (sameName(s.alias, alias))
                raise(
                    SqlError::SyntaxInFrom,
                    QStringLiteral("Syntax error in FROM clause: '%1' is used twice.").arg(alias));
        // A saved query of the given name takes precedence over a table and is emitted as an
        // aliased subquery.
        if (const auto saved = m_ctx.schema.savedQuerySql(src.name)) {
            const SelectResult inner = inlineQuery(src.name, *saved);
            scope.sources.push_back({alias, inner.columns, QString()});
            return QStringLiteral("(%1) AS %2").arg(inner.sql, quoteName(alias));
        }
        // Table columns record their base table and field, which reach the result's origin columns
        // and findColumn's third stage.
        const auto cols = m_ctx.schema.columns(src.name);
        if (!cols)
            raise(SqlError::UnknownSource,
                  QStringLiteral("Cannot find the input table or query '%1'.").arg(src.name));
        ScopeSource s{alias, {}, src.name};
        for (const auto& c : *cols)
            s.columns.append({c.name, c.type, src.name, c.name});
        scope.sources.push_back(s);
        return src.alias.isEmpty()
                   ? quoteName(src.name)
                   : quoteName(src.name) + QStringLiteral(" AS ") + quoteName(alias);
    }
    case SqlSource::Kind::Subquery: {
        // A derived table has no outer scope, so it cannot refer to sibling or enclosing sources.
        const SelectResult inner = select(*src.select, nullptr);
        scope.sources.push_back({src.alias, inner.columns, QString()});
        return QStringLiteral("(%1) AS %2").arg(inner.sql, quoteName(src.alias));
    }
    case SqlSource::Kind::Join: {
        // Both sides add their sources to the same scope before ON is translated, so the condition
        // can see the columns of either side.
        const QString left = source(*src.left, scope);
        QString right = source(*src.right, scope);
        // A nested join on the right is parenthesized to keep its grouping.
        if (src.right->kind == SqlSource::Kind::Join)
            right = u'(' + right + u')';
        // Indexed by JoinKind, whose order Inner, Left, Right, Cross these strings follow.
        static const char* const kinds[] = {"INNER JOIN", "LEFT JOIN", "RIGHT JOIN", "CROSS JOIN"};
        QString sql =
            QStringLiteral("%1 %2 %3").arg(left, QLatin1String(kinds[int(src.joinKind)]), right);
        if (src.on) {
            const TExpr on = asTruth(expr(*src.on, scope));
            if (on.aggregate)
                raise(SqlError::SyntaxInFrom,
                      QStringLiteral("Cannot have aggregate function in JOIN operation."));
            sql += QStringLiteral(" ON ") + on.sql;
        }
        return sql;
    }
    }
    return QString();
}

// FROM is translated first so the SELECT list can resolve columns, and only then come items,
// output names, WHERE, GROUP BY, HAVING, the UNION tail, ORDER BY and TOP. Parameters are numbered
// in that order, not in the statement's text order.
SelectResult Translator::select(const SqlSelect& s, const Scope* outer) {
    Scope scope;
    scope.outer = outer;
    QStringList fromParts;
    for (const auto& src : s.from)
        fromParts.append(source(*src, scope));

    struct Item {
        TExpr expr;
        QString name;
        bool explicitName = false;
        QString qualifiedName;
    };
    std::vector<Item> items;
    bool aggregate = false;
    // Unnamed computed columns are numbered Expr1000, Expr1001 and so on, in SELECT-list order.
    int exprNumber = 1000;
    auto addColumns = [&](const ScopeSource& src) {
        for (const auto& col : src.columns)
            items.push_back({column(src, col, scope), col.name, false,
                             src.alias.isEmpty() ? col.name : src.alias + u'.' + col.name});
    };
    for (const auto& item : s.items) {
        if (!item.expr) {
            if (scope.sources.empty())
                raise(SqlError::SyntaxInFrom, QStringLiteral("SELECT * requires a FROM clause."));
            // A plain '*' always counts as found. 'T.*' must match some source alias.
            bool found = item.starTable.isEmpty();
            for (const auto& src : scope.sources) {
                if (item.starTable.isEmpty() || sameName(src.alias, item.starTable)) {
                    addColumns(src);
                    found = true;
                }
            }
            if (!found)
                raise(SqlError::UnknownSource,
                      QStringLiteral("Cannot find the input table or query '%1'.")
                          .arg(item.starTable));
            continue;
        }
        // Aliases are registered as each item is translated, so only later items and the later
        // clauses can use an item's alias.
        TExpr e = asValue(expr(*item.expr, scope));
        aggregate = aggregate || e.aggregate;
        Item it{e, item.alias, !item.alias.isEmpty(), QString()};
        if (it.name.isEmpty()) {
            if (e.isColumn) {
                it.name = e.columnName;
                it.qualifiedName = item.expr->qualifier.isEmpty()
                                       ? e.columnName
                                       : item.expr->qualifier + u'.' + e.columnName;
            } else {
                it.name = QStringLiteral("Expr%1").arg(exprNumber++);
            }
        }
        items.push_back(it);
        if (it.explicitName)
            scope.aliases.push_back({it.name, e});
    }
    // Two unnamed columns of the same name are told apart by their table, as the engine does.
    std::vector<bool> duplicate(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = 0; j < items.size(); ++j)
            duplicate[i] = duplicate[i] || (i != j && sameName(items[i].name, items[j].name));
    for (size_t i = 0; i < items.size(); ++i)
        if (duplicate[i] && !items[i].explicitName && !items[i].qualifiedName.isEmpty())
            items[i].name = items[i].qualifiedName;
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (sameName(items[i].name, items[j].name))
                raise(SqlError::SyntaxInExpression,
                      QStringLiteral("Duplicate output name '%1' in the SELECT list.")
                          .arg(items[j].name));

    SelectResult result;
    QString sql = QStringLiteral("SELECT ");
    if (s.distinct)
        sql += QStringLiteral("DISTINCT ");
    QStringList columnSql;
    for (const auto& it : items) {
        QString c = it.expr.sql;
        // Computed text output gets NOCASE, so sorting and comparing on the output column ignores
        // case.
        if (it.expr.cat == Cat::Text && !it.expr.isColumn)
            c = u'(' + c + QStringLiteral(") COLLATE NOCASE");
        columnSql.append(c + QStringLiteral(" AS ") + quoteName(it.name));
        result.columns.append({it.name, it.expr.type(),
                               it.expr.isColumn ? it.expr.sourceTable : QString(),
                               it.expr.isColumn ? it.expr.sourceField : QString()});
    }
    sql += columnSql.join(QStringLiteral(", "));
    if (!fromParts.isEmpty())
        sql += QStringLiteral(" FROM ") + fromParts.join(QStringLiteral(", "));
    if (s.where) {
        const TExpr w = asTruth(expr(*s.where, scope));
        if (w.aggregate)
            raise(SqlError::SyntaxInExpression,
                  QStringLiteral("Cannot have aggregate function in WHERE clause."));
        sql += QStringLiteral(" WHERE ") + w.sql;
    }
    if (!s.groupBy.empty()) {
        QStringList groups;
        for (const auto& g : s.groupBy) {
            const TExpr t = asValue(expr(*g, scope));
            // SQLite reads a whole number here as an output column's position, as in ORDER BY.
            bool whole = false;
            const int pos = t.sql.toInt(&whole);
            if (whole && (pos < 1 || pos > int(items.size())))
                raise(SqlError::SyntaxInExpression,
                      QStringLiteral("GROUP BY position %1 is out of range.").arg(g->text));
            if (t.aggregate)
                raise(SqlError::SyntaxInExpression,
                      QStringLiteral("Cannot have aggregate function in GROUP BY clause."));
            groups.append(t.cat == Cat::Text && !t.isColumn
                              ? u'(' + t.sql + QStringLiteral(") COLLATE NOCASE")
                              : t.sql);
        }
        sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    }
    if (s.having) {
        const TExpr h = asTruth(expr(*s.having, scope));
        // HAVING needs a GROUP BY or an aggregate in the SELECT list or in HAVING itself.
        if (s.groupBy.empty() && !aggregate && !h.aggregate)
            raise(SqlError::SyntaxInExpression,
                  QStringLiteral("HAVING clause without GROUP BY or aggregate function."));
        sql += QStringLiteral(" HAVING ") + h.sql;
    }

    bool isUnion = false;
    // Each SELECT of the chain is translated with the same outer scope, and its column count must
    // match the first SELECT's. The first SELECT's columns and names describe the whole result.
    for (const SqlSelect* u = &s; u->unionNext; u = u->unionNext.get()) {
        isUnion = true;
        const SelectResult next = select(*u->unionNext, outer);
        if (next.columns.size() != result.columns.size())
            raise(SqlError::SyntaxInExpression,
                  QStringLiteral("The number of columns in the two selected tables or queries of "
                                 "a union query do not match."));
        sql += u->unionAll ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        sql += next.sql;
    }
    if (!s.orderBy.empty()) {
        QStringList order;
        for (const auto& o : s.orderBy) {
            QString term;
            // A number is taken as a position in this SELECT's list and emitted as written.
            if (o.expr->kind == SqlExpr::Kind::Number) {
                bool ok = false;
                const int pos = o.expr->text.toInt(&ok);
                if (!ok || pos < 1 || pos > int(items.size()))
                    raise(
                        SqlError::SyntaxInExpression,
                        QStringLiteral("ORDER BY position %1 is out of range.").arg(o.expr->text));
                term = o.expr->text;
            } else if (isUnion) {
                // SQLite can order a compound SELECT only by output columns, so a union is ordered
                // by output names, matched on the bare name or on qualifier.name.
                if (o.expr->kind != SqlExpr::Kind::Name)
                    raise(SqlError::SyntaxInExpression,
                          QStringLiteral("ORDER BY of a union query must name an output field."));
                for (const auto& it : items)
                    if (sameName(it.name, o.expr->text) ||
                        sameName(it.name, o.expr->qualifier + u'.' + o.expr->text))
                        term = quoteName(it.name);
                if (term.isEmpty())
                    raise(SqlError::SyntaxInExpression,
                          QStringLiteral("ORDER BY field '%1' is not an output field of the union "
                                         "query.")
                              .arg(o.expr->text));
            } else {
                const TExpr t = asValue(expr(*o.expr, scope));
                term = t.sql;
                if (t.cat == Cat::Text && !t.isColumn)
                    term = u'(' + term + QStringLiteral(") COLLATE NOCASE");
            }
            order.append(term + (o.descending ? QStringLiteral(" DESC") : QString()));
        }
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    }
    // TOP becomes LIMIT at the very end, so it applies after ORDER BY and to the whole union.
    if (s.top)
        sql += QStringLiteral(" LIMIT %1").arg(*s.top);
    result.sql = sql;

    // The source is reported only for a plain single-table, non-aggregate select, which callers
    // can take as the table its rows come from.
    if (s.from.size() == 1 && s.from[0]->kind == SqlSource::Kind::Named && !s.distinct &&
        s.groupBy.empty() && !s.having && !isUnion && !aggregate)
        result.singleTable = scope.sources.front().singleTable;
    return result;
}

// The target of UPDATE or DELETE: a table, or a saved query over exactly one table.
std::optional<ScopeSource> Translator::updateTarget(const QString& name, QString& baseTable,
                                                    SqlExprPtr* queryWhere,
                                                    std::unique_ptr<SqlStatement>* holder) {
    // A saved query is accepted only if it is a SELECT over exactly one table, with no alias,
    // DISTINCT, GROUP BY or UNION, and the table is not itself a saved query. Its WHERE is moved
    // out so the caller can AND it into the statement. holder receives the parsed statement.
    if (const auto saved = m_ctx.schema.savedQuerySql(name)) {
        auto stmt = std::make_unique<SqlStatement>(SqlParser::parseStatement(*saved));
        const SqlSelect* sel = stmt->select.get();
        if (stmt->kind != TranslatedSql::Kind::Select || sel->from.size() != 1 ||
            sel->from[0]->kind != SqlSource::Kind::Named || sel->distinct ||
            !sel->groupBy.empty() || sel->unionNext ||
            m_ctx.schema.savedQuerySql(sel->from[0]->name))
            raise(SqlError::NotUpdatable,
                  QStringLiteral("Operation must use an updatable query ('%1').").arg(name));
        baseTable = sel->from[0]->name;
        if (!sel->from[0]->alias.isEmpty())
            raise(SqlError::NotUpdatable,
                  QStringLiteral("Operation must use an updatable query ('%1').").arg(name));
        *queryWhere = std::move(stmt->select->where);
        *holder = std::move(stmt);
    } else {
        baseTable = name;
    }
    // For a saved query the columns are those of the base table, not the query's SELECT list, and
    // the error still names the saved query.
    const auto cols = m_ctx.schema.columns(baseTable);
    if (!cols)
        raise(SqlError::UnknownSource,
              QStringLiteral("Cannot find the input table or query '%1'.").arg(name));
    ScopeSource s{baseTable, {}, baseTable};
    for (const auto& c : *cols)
        s.columns.append({c.name, c.type, baseTable, c.name});
    return s;
}

// Replaces the parameter markers by '?' and lists their names in the order they appear.
void finish(TranslatedSql& out, const QString& sql, const Context& ctx) {
    QString result;
    result.reserve(sql.size());
    // Text outside markers is copied as is. The number between the marks indexes the marker names,
    // and each marker becomes one '?'.
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] != kMarkStart) {
            result += sql[i];
            continue;
        }
        const qsizetype end = sql.indexOf(kMarkEnd, i);
        out.parameterNames.append(ctx.markerNames.at(sql.mid(i + 1, end - i - 1).toInt()));
        result += u'?';
        i = end;
    }
    out.sql = result;
}

TranslatedSql statement(const QString& dialectSql, const SchemaLookup& schema) {
    const SqlStatement stmt = SqlParser::parseStatement(dialectSql);
    Context ctx{schema, {}, {}, 0};
    Translator t(ctx, stmt.parameters);
    TranslatedSql out;
    out.kind = stmt.kind;
    QString sql;
    switch (stmt.kind) {
    case TranslatedSql::Kind::Select: {
        const SelectResult r = t.select(*stmt.select, nullptr);
        sql = r.sql;
        out.singleSourceTable = r.singleTable;
        for (const auto& c : r.columns) {
            out.resultColumns.append({c.name, c.type});
            out.sourceFieldOfColumn.append(c.field);
            out.sourceTableOfColumn.append(c.table);
        }
        break;
    }
    case TranslatedSql::Kind::Insert: {
        // The target must be a table, not a saved query.
        if (schema.savedQuerySql(stmt.table) || !schema.columns(stmt.table))
            raise(SqlError::UnknownSource,
                  QStringLiteral("Cannot find the output table '%1'.").arg(stmt.table));
        const QList<ColumnInfo> tableCols = *schema.columns(stmt.table);
        QList<ColumnInfo> targets;
        // Without a column list every table column is a target, in table order.
        if (stmt.columns.empty()) {
            targets = tableCols;
        } else {
            for (const auto& name : stmt.columns) {
                auto it = std::find_if(tableCols.begin(), tableCols.end(),
                                       [&](const ColumnInfo& c) { return sameName(c.name, name); });
                if (it == tableCols.end())
                    raise(SqlError::UnknownField,
                          QStringLiteral("The INSERT INTO statement contains the following "
                                         "unknown field name: '%1'.")
                              .arg(name));
                targets.append(*it);
            }
        }
        QStringList names;
        for (const auto& c : targets)
            names.append(quoteName(c.name));
        sql = QStringLiteral("INSERT INTO %1 (%2) ").arg(quoteName(stmt.table), names.join(", "));
        if (stmt.select) {
            const SelectResult r = t.select(*stmt.select, nullptr);
            if (r.columns.size() != targets.size())
                raise(SqlError::SyntaxInExpression,
                      QStringLiteral("Number of query values and destination fields are not "
                                     "the same."));
            QStringList values;
            bool adjust = false;
            // Each SELECT output column is coerced to its target column's category, by its output
            // name. Only when some conversion changed the SQL is the SELECT wrapped, as SELECT
            // converted columns FROM (inner).
            for (qsizetype i = 0; i < targets.size(); ++i) {
                TExpr v;
                v.sql = quoteName(r.columns[i].name);
                v.cat = catOf(r.columns[i].type);
                const TExpr c = Translator::coerceTo(v, catOf(targets[i].type));
                adjust = adjust || c.sql != v.sql;
                values.append(c.sql);
            }
            sql += adjust ? QStringLiteral("SELECT %1 FROM (%2)").arg(values.join(", "), r.sql)
                          : r.sql;
        } else {
            if (stmt.values.size() != size_t(targets.size()))
                raise(SqlError::SyntaxInExpression,
                      QStringLiteral("Number of query values and destination fields are not "
                                     "the same."));
            // VALUES expressions see no columns, so any name in them becomes a parameter.
            Scope empty;
            QStringList values;
            for (size_t i = 0; i < stmt.values.size(); ++i) {
                TExpr v = Translator::asValue(t.expr(*stmt.values[i], empty));
                if (v.aggregate)
                    raise(SqlError::SyntaxInExpression,
                          QStringLiteral("Aggregate function in INSERT INTO values."));
                values.append(Translator::coerceTo(v, catOf(targets[qsizetype(i)].type)).sql);
            }
            sql += QStringLiteral("VALUES (%1)").arg(values.join(", "));
        }
        break;
    }
    case TranslatedSql::Kind::Update:
    case TranslatedSql::Kind::Delete: {
        QString base;
        SqlExprPtr queryWhere;
        std::unique_ptr<SqlStatement> holder;
        Scope scope;
        // The target is always present, because updateTarget returns a source or throws. The
        // statement's own table name also qualifies columns through extraQualifier.
        scope.sources.push_back(*t.updateTarget(stmt.table, base, &queryWhere, &holder));
        scope.extraQualifier = stmt.table;
        QStringList conditions;
        // The saved query's WHERE comes first and the statement's WHERE is ANDed after it.
        if (queryWhere)
            conditions.append(t.truth(*queryWhere, scope));
        if (stmt.kind == TranslatedSql::Kind::Update) {
            QStringList sets;
            for (const auto& a : stmt.assignments) {
                const TExpr target = t.expr(*a.target, scope);
                // Only a name that resolves to a column can be assigned; an unknown name would
                // otherwise have become a parameter.
                if (!target.isColumn)
                    raise(SqlError::UnknownField,
                          QStringLiteral("Unknown field '%1' in UPDATE statement.")
                              .arg(a.target->qualifier.isEmpty()
                                       ? a.target->text
                                       : a.target->qualifier + u'.' + a.target->text));
                TExpr v = Translator::asValue(t.expr(*a.value, scope));
                if (v.aggregate)
                    raise(SqlError::SyntaxInExpression,
                          QStringLiteral("Aggregate function in UPDATE statement."));
                // The value is coerced to the column's category, so a literal set into a currency
                // column is scaled. The SET target is written without a qualifier.
                v = Translator::coerceTo(v, target.cat);
                sets.append(quoteName(target.columnName) + QStringLiteral(" = ") + v.sql);
            }
            sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteName(base), sets.join(", "));
        } else {
            sql = QStringLiteral("DELETE FROM %1").arg(quoteName(base));
        }
        if (stmt.where) {
            const TExpr w = Translator::asTruth(t.expr(*stmt.where, scope));
            if (w.aggregate)
                raise(SqlError::SyntaxInExpression,
                      QStringLiteral("Cannot have aggregate function in WHERE clause."));
            conditions.append(w.sql);
        }
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        break;
    }
    case TranslatedSql::Kind::Other:
        raise(SqlError::InvalidStatement, QStringLiteral("Invalid SQL statement."));
    }
    // Includes the parameters declared by inlined saved queries.
    out.declared = t.declared();
    finish(out, sql, ctx);
    return out;
}

} // namespace

// The target is set only for this call and restored when it returns or throws.
TranslatedSql translateStatement(const QString& dialectSql, const SchemaLookup& schema,
                                 SqlTarget target) {
    const TargetScope scope(target);
    return statement(dialectSql, schema);
}

// The condition sees the given columns bare and without table origins, and any other name becomes
// a parameter. The result is a parenthesized truth value.
TranslatedSql translateCondition(const QString& expression, const QList<ColumnInfo>& scope,
                                 const SchemaLookup& schema, SqlTarget target) {
    const TargetScope targetScope(target);
    const SqlExprPtr e = SqlParser::parseCondition(expression);
    Context ctx{schema, {}, {}, 0};
    Translator t(ctx, {});
    Scope s;
    s.bare = true;
    ScopeSource src;
    for (const auto& c : scope)
        src.columns.append({c.name, c.type, QString(), QString()});
    s.sources.push_back(src);
    const TExpr r = t.expr(*e, s);
    if (r.aggregate)
        raise(SqlError::SyntaxInExpression,
              QStringLiteral("Cannot have aggregate function in expression '%1'.").arg(expression));
    TranslatedSql out;
    out.kind = TranslatedSql::Kind::Other;
    finish(out, u'(' + Translator::asTruth(r).sql + u')', ctx);
    return out;
}
