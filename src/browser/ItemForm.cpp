/*
 * Defines the catalogue item form: its fields and a supplier lookup list that the form owns for
 * its whole life. It also fills the Name Code from the name, decides whether the vehicle type
 * applies from the Type text, and supplies the message for a Type value other than part or extra.
 * The list is built in the initializer, before any field is added, and Lookup hands it out only
 * for SupplierID.
 */
#include "browser/ItemForm.h"

#include "browser/BrowseTabs.h"
#include "core/TextRules.h"

// The supplier list reads names and keys from AllSupplierDetails, using Name as the name column
// and SupplierID as the key. The Supplier table is the one whose count and highest key form the
// list's signature.
ItemForm::ItemForm(Database& db)
    : RecordForm(db, BrowseTabs::Item),
      m_suppliers(std::make_unique<LookupList>(db, QStringLiteral("AllSupplierDetails"),
                                               QStringLiteral("Name"), QStringLiteral("SupplierID"),
                                               QStringLiteral("Supplier"))) {
    AddField(
        {.name = QStringLiteral("ItemID"), .caption = QStringLiteral("ItemID"), .kind = Kind::Key});
    AddField({.name = QStringLiteral("LastModified"),
              .caption = QStringLiteral("Item cost last modified on"),
              .kind = Kind::Stamp});
    // Part and Extra are listed in that order, matching the values 0 and 1 that InvalidOption
    // accepts.
    AddField({.name = QStringLiteral("Type"),
              .caption = QStringLiteral("Type"),
              .kind = Kind::Option,
              .items = {QStringLiteral("Part"), QStringLiteral("Extra")},
              .objectName = QStringLiteral("fraItemType"),
              .optionNames = {QStringLiteral("optItemPart"), QStringLiteral("optItemExtra")}});
    AddField({.name = QStringLiteral("SupplierID"),
              .caption = QStringLiteral("Supplier"),
              .kind = Kind::Lookup,
              .objectName = QStringLiteral("dbcItemSupplier")});
    AddField(
        {.name = QStringLiteral("VehicleTypeID"), .kind = Kind::VehicleType, .partOnly = true});
    AddField({.name = QStringLiteral("Name"),
              .caption = QStringLiteral("Name"),
              .kind = Kind::PartName,
              .length = 255});
    AddField(
        {.name = QStringLiteral("Abbrev"), .caption = QStringLiteral("Name Code"), .length = 10});
    AddField({.name = QStringLiteral("SerialNumber"),
              .caption = QStringLiteral("Serial Code"),
              .length = 20});
    AddField({.name = QStringLiteral("Description"),
              .caption = QStringLiteral("Description"),
              .kind = Kind::Multi,
              .length = 255});
    AddField({.name = QStringLiteral("CostPerUnit"),
              .caption = QStringLiteral("Cost per Unit"),
              .kind = Kind::Currency});
    AddField({.name = QStringLiteral("RRUnits"),
              .caption = QStringLiteral("R/R Hours"),
              .kind = Kind::Number,
              .partOnly = true});
    SetRequired({QStringLiteral("Name"), QStringLiteral("CostPerUnit")});
    // A changed CostPerUnit stamps LastModified; MasterRecords' stampedAmount names the same field
    // for the item tab, so the two must agree.
    SetStampedAmount(QStringLiteral("CostPerUnit"));
    AddRelated(QStringLiteral("Supplier"), QStringLiteral("SupplierID"));
}

LookupList* ItemForm::Lookup(const QString& field) const {
    // Every other field has no lookup and gets null.
    return field == QLatin1String("SupplierID") ? m_suppliers.get() : nullptr;
}

// The name code made from the name.
std::optional<QString> ItemForm::FillOnEntry(const QString& field, const Texts& texts) const {
    // Only an empty Abbrev is filled, so a code the user typed is kept; an empty Name leaves it
    // unfilled as well.
    if (field != QLatin1String("Abbrev") || !texts.value(field).isEmpty())
        return std::nullopt;
    const QString name = texts.value(QStringLiteral("Name"));
    if (name.isEmpty())
        return std::nullopt;
    // The limit 10 is the Name Code field's length, so the result fits the box.
    return MakeAbbreviation(name, 10);
}

// Parts have a vehicle type; extras have none.
bool ItemForm::HasVehicleType(const Texts& texts) const {
    // Any Type text other than "1", including an empty one, counts as having a vehicle type.
    return texts.value(QStringLiteral("Type")) != QLatin1String("1");
}

QString ItemForm::InvalidOption(int value) const {
    // The values 0 and 1 give an empty string; for example, 2 gives the message ending in "value =
    // 2".
    if (value == 0 || value == 1)
        return QString();
    return QStringLiteral(
               "argument 'ItemType' refers to a type other than part or extra - value = ") +
           QString::number(value);
}
