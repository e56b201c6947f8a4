/*
 * Defines the insurer form's fields, with Name as the only required one, and supplies the starting
 * text of a new record's Notes. Unlike the client and employee forms, it sets no delete check. It
 * gives Notes no kind, where those forms use Kind::Multi.
 */
#include "browser/InsurerForm.h"

#include "browser/BrowseTabs.h"

InsurerForm::InsurerForm(Database& db) : RecordForm(db, BrowseTabs::Insurer) {
    AddField({.name = QStringLiteral("InsurerID"),
              .caption = QStringLiteral("InsurerID"),
              .kind = Kind::Key});
    AddField({.name = QStringLiteral("Name"), .caption = QStringLiteral("Name"), .length = 50});
    AddField({.name = QStringLiteral("ABN"), .caption = QStringLiteral("ABN"), .length = 50});
    AddField({.name = QStringLiteral("PostalAddress"),
              .caption = QStringLiteral("Postal Address"),
              .length = 255});
    AddSuburbAndPostCode(50, QStringLiteral("PostCode"));
    AddField({.name = QStringLiteral("PhoneNumber"),
              .caption = QStringLiteral("Phone Number"),
              .length = 30});
    AddField({.name = QStringLiteral("FaxNumber"),
              .caption = QStringLiteral("Fax Number"),
              .length = 30});
    AddField({.name = QStringLiteral("Notes"), .caption = QStringLiteral("Notes"), .length = 255});
    AddField({.name = QStringLiteral("EmailAddress"),
              .caption = QStringLiteral("Email Address"),
              .length = 255});
    // Name is also the insurer tab's entry in MasterRecords' required list.
    SetRequired({QStringLiteral("Name")});
}

// A new insurer's Notes start with the field's default.
RecordForm::Texts InsurerForm::NewRecordTexts() const {
    // Only Notes is preset; the form supplies no starting text for any other field of a new
    // insurer.
    return {{QStringLiteral("Notes"), QStringLiteral("(none)")}};
}
