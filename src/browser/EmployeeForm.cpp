/*
 * Defines the employee form's fields, its required last name, and the check that refuses to delete
 * an employee who still has quotes. It also fills the Initials box from the first and last names
 * when the user enters that box while it is empty.
 */
#include "browser/EmployeeForm.h"

#include "browser/BrowseTabs.h"
#include "core/TextRules.h"

EmployeeForm::EmployeeForm(Database& db) : RecordForm(db, BrowseTabs::Employee) {
    AddField({.name = QStringLiteral("EmployeeID"),
              .caption = QStringLiteral("EmployeeID"),
              .kind = Kind::Key});
    AddField({.name = QStringLiteral("FirstName"),
              .caption = QStringLiteral("First Name"),
              .length = 30});
    AddField(
        {.name = QStringLiteral("LastName"), .caption = QStringLiteral("Last Name"), .length = 50});
    AddField(
        {.name = QStringLiteral("Initials"), .caption = QStringLiteral("Initials"), .length = 4});
    AddField(
        {.name = QStringLiteral("Address"), .caption = QStringLiteral("Address"), .length = 255});
    AddSuburbAndPostCode(50, QStringLiteral("PostCode"));
    AddField({.name = QStringLiteral("PhoneNumber"),
              .caption = QStringLiteral("Phone Number"),
              .length = 30});
    AddField({.name = QStringLiteral("DateHired"),
              .caption = QStringLiteral("Date Hired"),
              .kind = Kind::Date});
    AddField({.name = QStringLiteral("Notes"),
              .caption = QStringLiteral("Notes"),
              .kind = Kind::Multi,
              .length = 255});
    // LastName is also the employee tab's entry in MasterRecords' required list, so the two must
    // change together.
    SetRequired({QStringLiteral("LastName")});
    // The query finds a quote that references this employee, and its QuoteID fills the message's
    // %1.
    SetUseCheck(QStringLiteral("SELECT QuoteID FROM Quote WHERE EmployeeID = ?"),
                QStringLiteral("Delete employee: there are quotes associated with this employee  "
                               "(QuoteID=%1).\nDelete these, then delete the employee."));
}

// The initials of the first and last name, as many as the box holds.
std::optional<QString> EmployeeForm::FillOnEntry(const QString& field, const Texts& texts) const {
    // Only the Initials field is filled, and only when it is still empty, so initials the user has
    // typed are never overwritten.
    if (field != QLatin1String("Initials") || !texts.value(field).isEmpty())
        return std::nullopt;
    const QString first = texts.value(QStringLiteral("FirstName"));
    const QString last = texts.value(QStringLiteral("LastName"));
    // With both names empty there is nothing to abbreviate. With only one empty, the joining space
    // is still added before the text goes to MakeAbbreviation.
    if (first.isEmpty() && last.isEmpty())
        return std::nullopt;
    // The limit 4 is the length given to the Initials field above, so the result fits the box.
    return MakeAbbreviation(first + QLatin1Char(' ') + last, 4);
}
