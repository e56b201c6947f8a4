#pragma once

#include <QString>
#include <QStringList>

// A short code from the initials of a name: "Front Bumper Bar" gives "FBB". Bracketed text is
// skipped; a name with a single initial gives its first maxLength characters instead.
QString MakeAbbreviation(const QString& name, int maxLength);

// Each word with an upper-case first letter ("supp-sublet view" gives "Supp-Sublet View"). A word
// starts with a letter A to Z and runs to its separator (blank , - : ; / \) included; anything
// between words that is not a letter is dropped.
QString CapitaliseWords(const QString& text);

// The body types offered for a vehicle, in the order shown.
QStringList BodyTypeNames();
