/*
 * Defines the supplier record form for the browser's supplier tab: its fields, with the key first
 * and Name the only required one. AddRelated links it to the Item table through SupplierID, which
 * lets a tab switch carry the supplier's ID over. Before a delete, the use check looks for an item
 * naming the supplier and refuses with the message, putting the first ItemID found into %1.
 */
#include "browser/SupplierForm.h"

#include "browser/BrowseTabs.h"

SupplierForm::SupplierForm(Database& db) : RecordForm(db, BrowseTabs::Supplier) {
    // The key field comes first; the other fields follow in the order the form lays them out.
    AddField({.name = QStringLiteral("SupplierID"),
              .caption = QStringLiteral("SupplierID"),
              .kind = Kind::Key});
    AddField({.name = QStringLiteral("Name"), .caption = QStringLiteral("Name"), .length = 50});
    AddField({.name = QStringLiteral("Contact"),
              .caption = QStringLiteral("Contact Details"),
              .length = 50});
    AddField(
        {.name = QStringLiteral("Address"), .caption = QStringLiteral("Address"), .length = 255});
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
    // A record without a Name is refused when saved.
    SetRequired({QStringLiteral("Name")});
    AddRelated(QStringLiteral("Item"), QStringLiteral("SupplierID"));
    // The query takes the supplier's ID as its only bound value.
    SetUseCheck(
        QStringLiteral("SELECT ItemID FROM Item WHERE SupplierID = ?"),
        QStringLiteral("Delete supplier: there are charge items associated with this supplier  "
                       "(ItemID=%1).\nDelete these, then delete the supplier."));
}
