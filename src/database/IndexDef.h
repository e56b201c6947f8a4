#pragma once

#include <QString>
#include <QStringList>

// An index of a table definition.
struct IndexDef {
    QString Name;
    bool Primary = false;
    bool Unique = false;
    QStringList Fields;
};
