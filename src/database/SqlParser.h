#pragma once

#include "database/SqlSyntax.h"
#include "database/SqlToken.h"

#include <QList>
#include <QString>

// Recursive-descent parser of the dialect. Throws RuntimeError with the engine's syntax error
// numbers; nesting deeper than kMaxDepth is refused rather than risking the stack.
class SqlParser {
public:
    static constexpr int kMaxDepth = 150;

    // One statement, optionally ended by ';'; nothing may follow it.
    static SqlStatement parseStatement(const QString& sql);
    // Exactly one expression and nothing else.
    static SqlExprPtr parseCondition(const QString& expression);

private:
    SqlParser(const QString& sql);

    const SqlToken& peek(int ahead = 0) const;
    SqlToken next();
    bool acceptSymbol(const char* s);
    bool acceptKeyword(const char* k);
    void expectSymbol(const char* s);
    void expectKeyword(const char* k);
    [[noreturn]] void fail(const QString& what, long number = 0) const;
    void enter();
    void leave() { --m_depth; }

    SqlStatement statement();
    QList<ParameterDecl> parameters();
    std::unique_ptr<SqlSelect> select();
    std::unique_ptr<SqlSelect> selectCore();
    void selectItems(SqlSelect& s);
    SqlSourcePtr joinedSource();
    SqlSourcePtr sourcePrimary();
    QString objectName();
    QString optionalAlias();

    SqlExprPtr expression();
    SqlExprPtr orExpr();
    SqlExprPtr andExpr();
    SqlExprPtr notExpr();
    SqlExprPtr comparison();
    SqlExprPtr concatenation();
    SqlExprPtr additive();
    SqlExprPtr modulo();
    SqlExprPtr intDivision();
    SqlExprPtr multiplicative();
    SqlExprPtr unary();
    SqlExprPtr power();
    SqlExprPtr primary();
    SqlExprPtr nameOrCall();

    QString m_sql;
    QList<SqlToken> m_tokens;
    int m_pos = 0;
    int m_depth = 0;
};
