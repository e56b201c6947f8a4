#pragma once

struct sqlite3;

// Adds the dialect's functions to a connection: LIKE with the desktop engine's wildcards,
// text conversion and concatenation, Format, Left/Mid/Right/Len, case changes, date parts and
// the current date. The translator's output calls them; the adapter registers them on every
// connection it opens.
void registerDialectFunctions(sqlite3* db);
