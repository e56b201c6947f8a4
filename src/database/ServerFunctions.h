#pragma once

#include <QStringList>

// The dialect's functions (see DialectFunctions) as server functions in SQL and PL/pgSQL, with
// the case-blind collation "nocase" that text fields use: created with a server database's
// catalog, so the translator's output runs there unchanged.
QStringList serverFunctionDdl();
