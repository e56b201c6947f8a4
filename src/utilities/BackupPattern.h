#pragma once

#include <QString>

// The backup manager's file name patterns: "*" any run of characters (also none), "?" one
// character, "#" one digit, "[list]" one character of the list and "[!list]" one character not
// in it (a list may hold ranges such as "a-z"). Every other character, the point included,
// matches itself exactly, letter case included, so "*.*" takes only names that hold a point.
class BackupPattern {
public:
    static bool Matches(const QString& name, const QString& pattern);
    // True when the text holds "*" or "?", so that it names files by pattern.
    static bool HasWildcards(const QString& text);
};
