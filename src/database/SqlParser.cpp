/*
 * A recursive-descent parser that turns dialect SQL into SqlStatement and SqlExpr trees and throws
 * RuntimeError, with a 1-based token position and the full query text, on any error. The
 * constructor tokenizes the text once, and peek and next walk the tokens with m_pos, clamped at
 * the final End token. parseStatement and parseCondition each build their own parser and require
 * all input to be used. Operator precedence runs from loosest to tightest: OR and XOR, AND, NOT,
 * comparisons (including IS, LIKE, BETWEEN and IN), &, + and -, MOD, \, * and /, unary sign, ^,
 * and finally the primaries. enter and leave count the nesting depth against kMaxDepth.
 */
#include "database/SqlParser.h"

#include "core/RuntimeError.h"
#include "database/SqlError.h"
#include "database/SqlTokenizer.h"

#include <QSet>

namespace {

const QString kSource = QStringLiteral("Tavrin database engine");

// Only Name tokens can be reserved, and they are matched without regard to case, so a bracketed
// [Select] stays a plain name.
bool isReserved(const SqlToken& t) {
    static const QSet<QString> words = {
        "SELECT",   "FROM", "WHERE", "GROUP",  "ORDER",      "BY",          "HAVING",  "AND",
        "OR",       "NOT",  "IS",    "NULL",   "LIKE",       "BETWEEN",     "IN",      "AS",
        "ON",       "JOIN", "INNER", "LEFT",   "RIGHT",      "OUTER",       "UNION",   "ALL",
        "DISTINCT", "TOP",  "SET",   "VALUES", "INTO",       "ASC",         "DESC",    "MOD",
        "EXISTS",   "XOR",  "EQV",   "IMP",    "INSERT",     "UPDATE",      "DELETE",  "TRUE",
        "FALSE",    "YES",  "NO",    "CROSS",  "PARAMETERS", "DISTINCTROW", "PERCENT", "WITH",
    };
    return t.type == SqlToken::Type::Name && words.contains(t.text.toUpper());
}

// A bracketed token is always a name, even when a reserved word is inside the brackets.
bool isNameToken(const SqlToken& t) {
    return t.type == SqlToken::Type::Bracketed ||
           (t.type == SqlToken::Type::Name && !isReserved(t));
}

SqlExprPtr makeExpr(SqlExpr::Kind kind, int position) {
    auto e = std::make_unique<SqlExpr>();
    e->kind = kind;
    e->position = position;
    return e;
}

SqlExprPtr makeBinary(const QString& op, SqlExprPtr a, SqlExprPtr b) {
    // The node takes its left operand's position, so it points at where the whole expression
    // starts.
    auto e = makeExpr(SqlExpr::Kind::Binary, a->position);
    e->text = op;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
}

// Maps a PARAMETERS type word to a field type without regard to case: "int" gives Long and "short"
// gives Integer. An unknown word gives nullopt.
std::optional<FieldType> parameterType(const QString& name) {
    static const QList<QPair<QString, FieldType>> types = {
        {"TEXT", FieldType::Text},
        {"STRING", FieldType::Text},
        {"CHAR", FieldType::Text},
        {"VARCHAR", FieldType::Text},
        {"MEMO", FieldType::Memo},
        {"LONGTEXT", FieldType::Memo},
        {"DATE", FieldType::DateTime},
        {"DATETIME", FieldType::DateTime},
        {"TIME", FieldType::DateTime},
        {"BYTE", FieldType::Byte},
        {"SHORT", FieldType::Integer},
        {"INTEGER", FieldType::Integer},
        {"SMALLINT", FieldType::Integer},
        {"LONG", FieldType::Long},
        {"INT", FieldType::Long},
        {"CURRENCY", FieldType::Currency},
        {"MONEY", FieldType::Currency},
        {"SINGLE", FieldType::Single},
        {"REAL", FieldType::Single},
        {"DOUBLE", FieldType::Double},
        {"FLOAT", FieldType::Double},
        {"NUMBER", FieldType::Double},
        {"VALUE", FieldType::Double},
        {"BIT", FieldType::Boolean},
        {"YESNO", FieldType::Boolean},
        {"BOOLEAN", FieldType::Boolean},
        {"LOGICAL", FieldType::Boolean},
        {"BINARY", FieldType::LongBinary},
        {"LONGBINARY", FieldType::LongBinary},
    };
    const QString upper = name.toUpper();
    for (const auto& [n, t] : types)
        if (n == upper)
            return t;
    return std::nullopt;
}

} // namespace

// m_sql is kept only for error messages.
SqlParser::SqlParser(const QString& sql) : m_sql(sql), m_tokens(SqlTokenizer::tokenize(sql)) {}

const SqlToken& SqlParser::peek(int ahead) const {
    // Reads past the end are clamped to the last token, which the parser relies on being the End
    // token.
    const int i = std::min<int>(m_pos + ahead, int(m_tokens.size()) - 1);
    return m_tokens[i];
}

SqlToken SqlParser::next() {
    SqlToken t = peek();
    // The position never moves past End, so repeated calls at the end keep returning End.
    if (t.type != SqlToken::Type::End)
        ++m_pos;
    return t;
}

bool SqlParser::acceptSymbol(const char* s) {
    if (!peek().isSymbol(s))
        return false;
    next();
    return true;
}

bool SqlParser::acceptKeyword(const char* k) {
    if (!peek().isKeyword(k))
        return false;
    next();
    return true;
}

void SqlParser::expectSymbol(const char* s) {
    if (!acceptSymbol(s))
        fail(QStringLiteral("expected '%1'").arg(QLatin1String(s)));
}

void SqlParser::expectKeyword(const char* k) {
    if (!acceptKeyword(k))
        fail(QStringLiteral("expected %1").arg(QLatin1String(k)));
}

void SqlParser::fail(const QString& what, long number) const {
    const SqlToken& t = peek();
    // Positions are shown 1-based, so a token at offset 0 is reported as "near position 1".
    const QString near = t.type == SqlToken::Type::End
                             ? QStringLiteral("at the end")
                             : QStringLiteral("near position %1").arg(t.position + 1);
    throw RuntimeError(
        number ? number : SqlError::SyntaxInExpression,
        QStringLiteral("Syntax error (%1, %2) in query expression '%3'.").arg(what, near, m_sql),
        kSource);
}

void SqlParser::enter() {
    // Each nested select, join source, expression, NOT, sign, parenthesis and call counts one
    // level. Going deeper than kMaxDepth raises TooComplex, with the query cut to its first 200
    // characters.
    if (++m_depth > kMaxDepth)
        throw RuntimeError(
            SqlError::TooComplex,
            QStringLiteral("Query is too complex (nested too deeply): '%1'.").arg(m_sql.left(200)),
            kSource);
}

SqlStatement SqlParser::parseStatement(const QString& sql) {
    SqlParser p(sql);
    SqlStatement s = p.statement();
    // One trailing semicolon is allowed, and any token after it fails with InvalidStatement.
    p.acceptSymbol(";");
    if (p.peek().type != SqlToken::Type::End)
        p.fail(QStringLiteral("characters found after end of SQL statement"),
               SqlError::InvalidStatement);
    return s;
}

SqlExprPtr SqlParser::parseCondition(const QString& expression) {
    SqlParser p(expression);
    // An empty condition fails instead of yielding no tree.
    if (p.peek().type == SqlToken::Type::End)
        p.fail(QStringLiteral("empty condition"));
    SqlExprPtr e = p.expression();
    if (p.peek().type != SqlToken::Type::End)
        p.fail(QStringLiteral("missing operator"));
    return e;
}

QList<ParameterDecl> SqlParser::parameters() {
    QList<ParameterDecl> decls;
    do {
        // Reads "name type[(size)], ...;", as in "PARAMETERS [Start] DATE, Who TEXT(50);".
        // Reserved words are accepted as parameter names here.
        const SqlToken name = next();
        if (name.type != SqlToken::Type::Name && name.type != SqlToken::Type::Bracketed)
            fail(QStringLiteral("expected a parameter name"));
        const SqlToken type = next();
        // The type must be a Name token, so a bracketed or quoted type fails as unknown.
        const auto ft = type.type == SqlToken::Type::Name ? parameterType(type.text) : std::nullopt;
        if (!ft)
            fail(QStringLiteral("unknown parameter type '%1'").arg(type.text));
        // A size is accepted only after a Text type, and it is checked to be a number and then
        // discarded.
        if (*ft == FieldType::Text && acceptSymbol("(")) {
            if (next().type != SqlToken::Type::Number)
                fail(QStringLiteral("expected a size"));
            expectSymbol(")");
        }
        decls.append({name.text, *ft});
    } while (acceptSymbol(","));
    expectSymbol(";");
    return decls;
}

SqlStatement SqlParser::statement() {
    SqlStatement s;
    if (acceptKeyword("PARAMETERS"))
        s.parameters = parameters();
    // A leading "(" also starts a select, as in "(SELECT ...) UNION SELECT ...".
    if (peek().isKeyword("SELECT") || peek().isSymbol("(")) {
        s.kind = TranslatedSql::Kind::Select;
        s.select = select();
    } else if (acceptKeyword("INSERT")) {
        s.kind = TranslatedSql::Kind::Insert;
        expectKeyword("INTO");
        s.table = objectName();
        // The column list is optional, and a qualified "T.col" or "T!col" keeps only the field
        // part.
        if (acceptSymbol("(")) {
            do {
                const SqlToken col = next();
                if (!isNameToken(col))
                    fail(QStringLiteral("expected a field name"), SqlError::UnknownField);
                QString name = col.text;
                if (acceptSymbol(".") || acceptSymbol("!")) {
                    const SqlToken field = next();
                    if (!isNameToken(field))
                        fail(QStringLiteral("expected a field name"), SqlError::UnknownField);
                    name = field.text;
                }
                s.columns.push_back(name);
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        if (acceptKeyword("VALUES")) {
            expectSymbol("(");
            do
                s.values.push_back(expression());
            while (acceptSymbol(","));
            expectSymbol(")");
        } else if (peek().isKeyword("SELECT") || peek().isSymbol("(")) {
            s.select = select();
        } else {
            fail(QStringLiteral("expected VALUES or SELECT"));
        }
    } else if (acceptKeyword("UPDATE")) {
        s.kind = TranslatedSql::Kind::Update;
        s.table = objectName();
        expectKeyword("SET");
        do {
            SqlAssignment a;
            if (!isNameToken(peek()))
                fail(QStringLiteral("expected a field name"));
            // nameOrCall lets a qualified "T.f" through, and the kind check then rejects a call
            // such as f(x) as a target.
            a.target = nameOrCall();
            if (a.target->kind != SqlExpr::Kind::Name)
                fail(QStringLiteral("expected a field name"));
            expectSymbol("=");
            a.value = expression();
            s.assignments.push_back(std::move(a));
        } while (acceptSymbol(","));
        if (acceptKeyword("WHERE"))
            s.where = expression();
    } else if (acceptKeyword("DELETE")) {
        s.kind = TranslatedSql::Kind::Delete;
        // Accepts "DELETE FROM t", "DELETE * FROM t" and "DELETE t.* FROM t". The name before ".*"
        // is read and dropped, because the table comes from FROM.
        if (!peek().isKeyword("FROM")) {
            if (!acceptSymbol("*")) {
                objectName();
                if (!acceptSymbol(".") && !acceptSymbol("!"))
                    fail(QStringLiteral("expected FROM"));
                expectSymbol("*");
            }
        }
        expectKeyword("FROM");
        s.table = objectName();
        if (acceptKeyword("WHERE"))
            s.where = expression();
    } else {
        fail(QStringLiteral("expected DELETE, INSERT, SELECT, PARAMETERS or UPDATE"),
             SqlError::InvalidStatement);
    }
    return s;
}

std::unique_ptr<SqlSelect> SqlParser::select() {
    // UNION parts are chained from the first part. An ORDER BY after the last part is attached to
    // the first, so it applies to the whole union.
    enter();
    std::unique_ptr<SqlSelect> first = selectCore();
    SqlSelect* last = first.get();
    while (acceptKeyword("UNION")) {
        // The ALL flag sits on the part before its UNION keyword. In "A UNION ALL B UNION C", A
        // has unionAll true and B has it false.
        last->unionAll = acceptKeyword("ALL");
        last->unionNext = selectCore();
        last = last->unionNext.get();
    }
    if (acceptKeyword("ORDER")) {
        expectKeyword("BY");
        do {
            SqlOrderItem item;
            item.expr = expression();
            if (acceptKeyword("DESC"))
                item.descending = true;
            else
                acceptKeyword("ASC");
            first->orderBy.push_back(std::move(item));
        } while (acceptSymbol(","));
    }
    leave();
    return first;
}

std::unique_ptr<SqlSelect> SqlParser::selectCore() {
    // A parenthesised part may hold neither its own UNION nor an ORDER BY, so "(SELECT ...)" alone
    // just unwraps.
    if (acceptSymbol("(")) {
        auto inner = select();
        expectSymbol(")");
        if (inner->unionNext || !inner->orderBy.empty())
            fail(QStringLiteral("parenthesised UNION part"));
        return inner;
    }
    expectKeyword("SELECT");
    auto s = std::make_unique<SqlSelect>();
    // DISTINCTROW and ALL are accepted and ignored, and only DISTINCT sets the flag.
    if (acceptKeyword("DISTINCT"))
        s->distinct = true;
    else if (!acceptKeyword("DISTINCTROW"))
        acceptKeyword("ALL");
    if (acceptKeyword("TOP")) {
        const SqlToken n = next();
        bool ok = false;
        const qint64 count = n.text.toLongLong(&ok);
        // TOP needs a whole, non-negative Number token: "TOP 10" sets 10, while "TOP 1.5" fails
        // because toLongLong rejects it.
        if (n.type != SqlToken::Type::Number || !ok || count < 0)
            fail(QStringLiteral("expected a number after TOP"));
        // PERCENT is peeked but not consumed, so the error points at it.
        if (peek().isKeyword("PERCENT"))
            fail(QStringLiteral("TOP ... PERCENT is not supported"));
        s->top = count;
    }
    selectItems(*s);
    // FROM is optional, so "SELECT 1" parses, and each comma-separated source may be a chain of
    // joins.
    if (acceptKeyword("FROM")) {
        do
            s->from.push_back(joinedSource());
        while (acceptSymbol(","));
    }
    if (acceptKeyword("WHERE"))
        s->where = expression();
    if (acceptKeyword("GROUP")) {
        expectKeyword("BY");
        do
            s->groupBy.push_back(expression());
        while (acceptSymbol(","));
    }
    if (acceptKeyword("HAVING"))
        s->having = expression();
    return s;
}

void SqlParser::selectItems(SqlSelect& s) {
    do {
        SqlSelectItem item;
        // A bare * becomes an item with neither expr nor starTable set.
        if (acceptSymbol("*")) {
            s.items.push_back(std::move(item));
            continue;
        }
        // Three tokens of lookahead catch "T.*" and "T!*" before expression parsing, which would
        // read the * as multiplication.
        if (isNameToken(peek()) && (peek(1).isSymbol(".") || peek(1).isSymbol("!")) &&
            peek(2).isSymbol("*")) {
            item.starTable = next().text;
            next();
            next();
            s.items.push_back(std::move(item));
            continue;
        }
        item.expr = expression();
        if (acceptKeyword("AS")) {
            const SqlToken alias = next();
            // A string alias such as AS 'Total' is allowed, but an alias without AS is not taken
            // in the select list.
            if (alias.type != SqlToken::Type::Name && alias.type != SqlToken::Type::Bracketed &&
                alias.type != SqlToken::Type::String)
                fail(QStringLiteral("expected an alias after AS"));
            item.alias = alias.text;
        }
        s.items.push_back(std::move(item));
    } while (acceptSymbol(","));
}

QString SqlParser::objectName() {
    const SqlToken t = next();
    if (!isNameToken(t))
        fail(QStringLiteral("expected a table or query name"), SqlError::SyntaxInFrom);
    return t.text;
}

// Without AS, any non-reserved name is taken as the alias, so in "FROM T WHERE ..." the reserved
// WHERE stops it.
QString SqlParser::optionalAlias() {
    if (acceptKeyword("AS"))
        return objectName();
    if (isNameToken(peek()))
        return next().text;
    return QString();
}

SqlSourcePtr SqlParser::joinedSource() {
    enter();
    SqlSourcePtr left = sourcePrimary();
    while (true) {
        // Joins nest to the left: "A JOIN B ON x LEFT JOIN C ON y" gives Join(Join(A, B), C).
        SqlSource::JoinKind kind;
        if (acceptKeyword("INNER"))
            kind = SqlSource::JoinKind::Inner;
        else if (acceptKeyword("LEFT"))
            kind = SqlSource::JoinKind::Left;
        else if (acceptKeyword("RIGHT"))
            kind = SqlSource::JoinKind::Right;
        else if (acceptKeyword("CROSS"))
            kind = SqlSource::JoinKind::Cross;
        else if (peek().isKeyword("JOIN"))
            kind = SqlSource::JoinKind::Inner;
        else
            break;
        if (kind == SqlSource::JoinKind::Left || kind == SqlSource::JoinKind::Right)
            acceptKeyword("OUTER");
        if (!acceptKeyword("JOIN"))
            fail(QStringLiteral("expected JOIN"), SqlError::SyntaxInFrom);
        auto join = std::make_unique<SqlSource>();
        join->kind = SqlSource::Kind::Join;
        join->joinKind = kind;
        join->left = std::move(left);
        join->right = sourcePrimary();
        // CROSS JOIN takes no ON, while every other join kind requires one.
        if (kind != SqlSource::JoinKind::Cross) {
            if (!acceptKeyword("ON"))
                fail(QStringLiteral("JOIN without ON"), SqlError::SyntaxInFrom);
            join->on = expression();
        }
        left = std::move(join);
    }
    leave();
    return left;
}

SqlSourcePtr SqlParser::sourcePrimary() {
    if (acceptSymbol("(")) {
        SqlSourcePtr s;
        // Inside parentheses, a SELECT is a derived table that needs an alias. Anything else is a
        // grouped join, as in "(A INNER JOIN B ON x) INNER JOIN C ON y".
        if (peek().isKeyword("SELECT")) {
            s = std::make_unique<SqlSource>();
            s->kind = SqlSource::Kind::Subquery;
            s->select = select();
            expectSymbol(")");
            s->alias = optionalAlias();
            if (s->alias.isEmpty())
                fail(QStringLiteral("a subquery in FROM needs an alias"), SqlError::SyntaxInFrom);
        } else {
            s = joinedSource();
            expectSymbol(")");
        }
        return s;
    }
    auto s = std::make_unique<SqlSource>();
    s->name = objectName();
    s->alias = optionalAlias();
    return s;
}

SqlExprPtr SqlParser::expression() {
    enter();
    SqlExprPtr e = orExpr();
    leave();
    return e;
}

SqlExprPtr SqlParser::orExpr() {
    SqlExprPtr e = andExpr();
    while (true) {
        // XOR shares OR's level, and both group to the left: "a OR b XOR c" is (a OR b) XOR c.
        if (acceptKeyword("OR"))
            e = makeBinary("OR", std::move(e), andExpr());
        else if (acceptKeyword("XOR"))
            e = makeBinary("XOR", std::move(e), andExpr());
        else
            return e;
    }
}

SqlExprPtr SqlParser::andExpr() {
    SqlExprPtr e = notExpr();
    while (acceptKeyword("AND"))
        e = makeBinary("AND", std::move(e), notExpr());
    return e;
}

SqlExprPtr SqlParser::notExpr() {
    // NOT binds more loosely than the comparisons, so "NOT a = b" negates the whole comparison.
    if (peek().isKeyword("NOT")) {
        const int position = next().position;
        enter();
        auto e = makeExpr(SqlExpr::Kind::Unary, position);
        e->text = QStringLiteral("NOT");
        e->args.push_back(notExpr());
        leave();
        return e;
    }
    return comparison();
}

SqlExprPtr SqlParser::comparison() {
    SqlExprPtr e = concatenation();
    // Comparisons chain to the left: "a < b = c" parses as (a < b) = c.
    while (true) {
        const SqlToken& t = peek();
        if (t.type == SqlToken::Type::Symbol &&
            (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" || t.text == "<=" ||
             t.text == ">=")) {
            const QString op = next().text;
            e = makeBinary(op, std::move(e), concatenation());
            continue;
        }
        if (t.isKeyword("IS")) {
            next();
            auto n = makeExpr(SqlExpr::Kind::IsNull, e->position);
            n->negated = acceptKeyword("NOT");
            expectKeyword("NULL");
            n->args.push_back(std::move(e));
            e = std::move(n);
            continue;
        }
        bool negated = false;
        // NOT is consumed here only before LIKE, BETWEEN or IN. Otherwise it is left unconsumed,
        // and the loop ends at the else below.
        if (t.isKeyword("NOT") && (peek(1).isKeyword("LIKE") || peek(1).isKeyword("BETWEEN") ||
                                   peek(1).isKeyword("IN"))) {
            next();
            negated = true;
        }
        if (acceptKeyword("LIKE")) {
            auto n = makeExpr(SqlExpr::Kind::Like, e->position);
            n->negated = negated;
            n->args.push_back(std::move(e));
            n->args.push_back(concatenation());
            e = std::move(n);
        } else if (acceptKeyword("BETWEEN")) {
            auto n = makeExpr(SqlExpr::Kind::Between, e->position);
            n->negated = negated;
            n->args.push_back(std::move(e));
            n->args.push_back(concatenation());
            // The bounds are parsed at the concatenation level, so this AND is the BETWEEN
            // separator and not a logical AND.
            expectKeyword("AND");
            n->args.push_back(concatenation());
            e = std::move(n);
        } else if (acceptKeyword("IN")) {
            auto n = makeExpr(SqlExpr::Kind::In, e->position);
            n->negated = negated;
            n->args.push_back(std::move(e));
            expectSymbol("(");
            // With a subquery, args holds only the tested expression; with a list, the values
            // follow it in args.
            if (peek().isKeyword("SELECT")) {
                n->select = select();
            } else {
                do
                    n->args.push_back(expression());
                while (acceptSymbol(","));
            }
            expectSymbol(")");
            e = std::move(n);
        } else {
            return e;
        }
    }
}

SqlExprPtr SqlParser::concatenation() {
    SqlExprPtr e = additive();
    while (acceptSymbol("&"))
        e = makeBinary("&", std::move(e), additive());
    return e;
}

SqlExprPtr SqlParser::additive() {
    SqlExprPtr e = modulo();
    while (peek().isSymbol("+") || peek().isSymbol("-")) {
        const QString op = next().text;
        e = makeBinary(op, std::move(e), modulo());
    }
    return e;
}

SqlExprPtr SqlParser::modulo() {
    SqlExprPtr e = intDivision();
    while (acceptKeyword("MOD"))
        e = makeBinary("MOD", std::move(e), intDivision());
    return e;
}

SqlExprPtr SqlParser::intDivision() {
    SqlExprPtr e = multiplicative();
    // The string literal is one backslash, the integer-division symbol.
    while (acceptSymbol("\\"))
        e = makeBinary("\\", std::move(e), multiplicative());
    return e;
}

SqlExprPtr SqlParser::multiplicative() {
    SqlExprPtr e = unary();
    while (peek().isSymbol("*") || peek().isSymbol("/")) {
        const QString op = next().text;
        e = makeBinary(op, std::move(e), unary());
    }
    return e;
}

SqlExprPtr SqlParser::unary() {
    // A sign binds more loosely than ^, so "-2 ^ 2" is -(2 ^ 2).
    if (peek().isSymbol("-") || peek().isSymbol("+")) {
        const SqlToken t = next();
        enter();
        auto e = makeExpr(SqlExpr::Kind::Unary, t.position);
        e->text = t.text;
        e->args.push_back(unary());
        leave();
        return e;
    }
    return power();
}

SqlExprPtr SqlParser::power() {
    SqlExprPtr e = primary();
    while (acceptSymbol("^")) {
        SqlExprPtr rhs;
        // The exponent may carry its own sign, as in "2 ^ -1". Otherwise ^ groups to the left, so
        // "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2.
        if (peek().isSymbol("-") || peek().isSymbol("+"))
            rhs = unary();
        else
            rhs = primary();
        e = makeBinary("^", std::move(e), std::move(rhs));
    }
    return e;
}

SqlExprPtr SqlParser::primary() {
    const SqlToken& t = peek();
    switch (t.type) {
    case SqlToken::Type::Number: {
        auto e = makeExpr(SqlExpr::Kind::Number, t.position);
        e->text = next().text;
        return e;
    }
    case SqlToken::Type::String: {
        auto e = makeExpr(SqlExpr::Kind::String, t.position);
        e->text = next().text;
        return e;
    }
    case SqlToken::Type::Date: {
        auto e = makeExpr(SqlExpr::Kind::Date, t.position);
        // Both the tokenizer's parsed date and its source text are kept.
        e->date = t.date;
        e->text = next().text;
        return e;
    }
    case SqlToken::Type::Symbol:
        if (t.isSymbol("?")) {
            auto e = makeExpr(SqlExpr::Kind::Anonymous, t.position);
            next();
            return e;
        }
        if (t.isSymbol("(")) {
            const int position = next().position;
            enter();
            SqlExprPtr e;
            // "(SELECT ...)" is a scalar subquery, while other parentheses only group and add no
            // node of their own.
            if (peek().isKeyword("SELECT")) {
                e = makeExpr(SqlExpr::Kind::Subquery, position);
                e->select = select();
            } else {
                e = expression();
            }
            expectSymbol(")");
            leave();
            return e;
        }
        break;
    case SqlToken::Type::Name:
        if (t.isKeyword("NULL")) {
            next();
            return makeExpr(SqlExpr::Kind::Null, t.position);
        }
        if (t.isKeyword("TRUE") || t.isKeyword("YES") || t.isKeyword("FALSE") ||
            t.isKeyword("NO")) {
            auto e = makeExpr(SqlExpr::Kind::Boolean, t.position);
            // TRUE and YES give true, and FALSE and NO give false.
            e->boolValue = t.isKeyword("TRUE") || t.isKeyword("YES");
            next();
            return e;
        }
        if (t.isKeyword("EXISTS")) {
            auto e = makeExpr(SqlExpr::Kind::Exists, next().position);
            expectSymbol("(");
            e->select = select();
            expectSymbol(")");
            return e;
        }
        // The only reserved words allowed as operands are LEFT and RIGHT directly followed by "(",
        // which parse as calls. Any other reserved word ends in the "unexpected" failure.
        if (isReserved(t) &&
            !((t.isKeyword("LEFT") || t.isKeyword("RIGHT")) && peek(1).isSymbol("(")))
            break;
        return nameOrCall();
    case SqlToken::Type::Bracketed:
        return nameOrCall();
    case SqlToken::Type::End:
        fail(QStringLiteral("missing operand"));
    }
    fail(QStringLiteral("unexpected '%1'").arg(t.text));
}

SqlExprPtr SqlParser::nameOrCall() {
    const SqlToken first = next();
    // Only an unbracketed name can start a call, so "[f](x)" is read as the name f followed by
    // "(".
    if (first.type == SqlToken::Type::Name && peek().isSymbol("(")) {
        next();
        enter();
        auto e = makeExpr(SqlExpr::Kind::Call, first.position);
        e->text = first.text;
        // A "*" argument, as in Count(*), sets star and adds no args, and empty parentheses give a
        // call with no args.
        if (acceptSymbol("*")) {
            e->star = true;
        } else if (!peek().isSymbol(")")) {
            do
                e->args.push_back(expression());
            while (acceptSymbol(","));
        }
        expectSymbol(")");
        leave();
        return e;
    }
    auto e = makeExpr(SqlExpr::Kind::Name, first.position);
    e->text = first.text;
    // One level of qualifier is read, with "." and "!" alike: "T.f" gives qualifier T and text f.
    if (peek().isSymbol(".") || peek().isSymbol("!")) {
        if (!isNameToken(peek(1)))
            fail(QStringLiteral("expected a field name after '.'"));
        next();
        e->qualifier = e->text;
        e->text = next().text;
    }
    return e;
}
