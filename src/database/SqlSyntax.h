#pragma once

#include "database/TranslatedSql.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The syntax tree of one dialect statement, as the parser builds it.

struct SqlSelect;

struct SqlExpr {
    enum class Kind {
        Null,
        Number,    // text: digits as written
        String,    // text: the value
        Date,      // date: days since 1899-12-30
        Boolean,   // boolValue
        Name,      // qualifier.text
        Anonymous, // '?'
        Unary,     // text: "-", "+", "NOT"; args[0]
        Binary,    // text: operator ("AND", "OR", "=", "&", "MOD", ...); args[0], args[1]
        IsNull,    // args[0]; negated for IS NOT NULL
        Between,   // args[0] BETWEEN args[1] AND args[2]; negated
        In,        // args[0] IN (args[1..]) or IN (select); negated
        Like,      // args[0] LIKE args[1]; negated
        Call,      // text: function name; args; star for COUNT(*)
        Subquery,  // select
        Exists,    // select
    };
    Kind kind = Kind::Null;
    QString text;
    QString qualifier;
    double date = 0;
    bool boolValue = false;
    bool negated = false;
    bool star = false;
    int position = 0;
    std::vector<std::unique_ptr<SqlExpr>> args;
    std::unique_ptr<SqlSelect> select;
};
using SqlExprPtr = std::unique_ptr<SqlExpr>;

struct SqlSelectItem {
    SqlExprPtr expr;   // null for * and Table.*
    QString starTable; // Table.*: the table; "*": empty
    QString alias;
};

struct SqlSource {
    enum class Kind { Named, Subquery, Join };
    enum class JoinKind { Inner, Left, Right, Cross };
    Kind kind = Kind::Named;
    QString name;  // table or saved query
    QString alias; // AS alias
    std::unique_ptr<SqlSelect> select;
    JoinKind joinKind = JoinKind::Inner;
    std::unique_ptr<SqlSource> left, right;
    SqlExprPtr on;
};
using SqlSourcePtr = std::unique_ptr<SqlSource>;

struct SqlOrderItem {
    SqlExprPtr expr;
    bool descending = false;
};

struct SqlSelect {
    bool distinct = false;
    std::optional<qint64> top;
    std::vector<SqlSelectItem> items;
    std::vector<SqlSourcePtr> from; // comma-separated sources
    SqlExprPtr where;
    std::vector<SqlExprPtr> groupBy;
    SqlExprPtr having;
    std::unique_ptr<SqlSelect> unionNext; // the next SELECT of a UNION
    bool unionAll = false;
    std::vector<SqlOrderItem> orderBy; // on the first SELECT of a UNION: orders the whole
};

struct SqlAssignment {
    SqlExprPtr target; // a Name
    SqlExprPtr value;
};

struct SqlStatement {
    TranslatedSql::Kind kind = TranslatedSql::Kind::Other;
    QList<ParameterDecl> parameters;
    std::unique_ptr<SqlSelect> select; // SELECT, INSERT INTO ... SELECT
    QString table;                     // INSERT, UPDATE, DELETE target
    std::vector<QString> columns;      // INSERT column list
    std::vector<SqlExprPtr> values;    // INSERT ... VALUES
    std::vector<SqlAssignment> assignments;
    SqlExprPtr where;
};
