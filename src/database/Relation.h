#pragma once

#include <QList>
#include <QString>

// A relation between two tables, kept in the catalog (not enforced).
struct Relation {
    struct FieldPair {
        QString Name;        // field of the primary table
        QString ForeignName; // field of the foreign table
    };
    QString Name;
    QString Table;
    QString ForeignTable;
    int Attributes = 0;
    QList<FieldPair> Fields;
};
