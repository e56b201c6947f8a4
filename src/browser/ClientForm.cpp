/*
 * Defines the client form entirely in its constructor, through RecordForm's builder calls. It
 * registers the fields in order, then the required field, the related Vehicle table keyed by
 * ClientID, and the check that refuses to delete a client still referenced. The form keeps no
 * state of its own.
 */
#include "browser/ClientForm.h"

#include "browser/BrowseTabs.h"

ClientForm::ClientForm(Database& db) : RecordForm(db, BrowseTabs::Client) {
    AddField({.name = QStringLiteral("ClientID"),
              .caption = QStringLiteral("ClientID"),
              .kind = Kind::Key});
    AddField({.name = QStringLiteral("Title"),
              .caption = QStringLiteral("Title"),
              .kind = Kind::Combo,
              .items = {QStringLiteral("Mr"), QStringLiteral("Miss"), QStringLiteral("Mrs"),
                        QStringLiteral("Ms"), QStringLiteral("Dr")}});
    AddField({.name = QStringLiteral("ContactFirstName"),
              .caption = QStringLiteral("First Name"),
              .length = 30});
    AddField({.name = QStringLiteral("ContactLastName"),
              .caption = QStringLiteral("Last Name"),
              .length = 50});
    AddField({.name = QStringLiteral("BillingAddress"),
              .caption = QStringLiteral("Address"),
              .length = 255});
    // The post code column is named PostalCode here, unlike the PostCode column of the employee
    // and insurer forms.
    AddSuburbAndPostCode(30, QStringLiteral("PostalCode"));
    AddField({.name = QStringLiteral("PhoneNumber"),
              .caption = QStringLiteral("Phone Number"),
              .length = 30});
    AddField({.name = QStringLiteral("FaxNumber"),
              .caption = QStringLiteral("Alternate Phone Number (e.g. mobile)"),
              .length = 30});
    AddField({.name = QStringLiteral("Notes"),
              .caption = QStringLiteral("Notes"),
              .kind = Kind::Multi,
              .length = 255});
    AddField({.name = QStringLiteral("EmailAddress"),
              .caption = QStringLiteral("Email Address"),
              .length = 255});
    // ContactLastName is also the client tab's entry in MasterRecords' required list, so the two
    // lists must change together.
    SetRequired({QStringLiteral("ContactLastName")});
    AddRelated(QStringLiteral("Vehicle"), QStringLiteral("ClientID"));
    // The query finds a vehicle that references this client. Its single column, VehicleID, is the
    // key the message's %1 names.
    SetUseCheck(QStringLiteral("SELECT VehicleID FROM Vehicle WHERE ClientID = ?"),
                QStringLiteral("Delete client: there are vehicles associated with this client "
                               "(VehicleID=%1).\nDelete these, then delete the client."));
}
