#pragma once

#include "core/Currency.h"
#include "database/Recordset.h"

#include <QDateTime>
#include <QString>

class Database;

// The percentages of the Markup table's first row (all 0 when it has none).
struct MarkupRates {
    double NewMarkup = 0;
    double NonGenuineMarkup = 0;
    double SHandMarkup = 0;
    double StandardFreight = 0;
    double InterStateFreight = 0;
};

// A catalogue row as the new catalogue item dialog settles it.
struct NewCatalogueItem {
    int Type = 0; // 0 part, 1 extra
    qint32 VehicleTypeID = -1;
    QString Name;
    QString Abbrev;
    Currency CostPerUnit;
    qint32 SupplierID = -1; // -1: none
    QString Description;
    QString SerialNumber;
    float RRUnits = -1; // -1: none
};

// A "last modified" moment as the dialogs show it: the date with a four-digit year, and the time
// only when it is not midnight. Empty for an invalid moment.
QString LastModifiedText(const QDateTime& moment);

// Reading and writing the catalogue (tables Item and VehicleType, the saved queries over them)
// for the charge-item dialogs. Values typed by the user are always bound. Failures throw
// RuntimeError.
namespace PartsCatalogue {

MarkupRates ReadMarkupRates(Database& db);

// Rows the parts lists read at a time as they are scrolled.
constexpr int kListBatch = 50;

// What the parts search looks for: a LIKE pattern (* ? # [...]) per field; an empty pattern
// matches everything. A value to be found as it stands goes through LikePattern::Literal.
struct PartSearch {
    QString Name;
    QString Abbrev;
    QString Make;
    QString Model;
    QString Year;
    QString Body;
};

// The message telling the user which pattern cannot be searched for and why; empty when every
// pattern can. Boxes are named by their captions ("Name", "Name Code", "Make" ...).
QString PartSearchProblem(const PartSearch& search);

// The parts whose name, name code and vehicle type match the search. A read-only snapshot of
// PartDetailsGivenItemAndVehicleType, read as it is moved through. A pattern with a
// PartSearchProblem makes it throw.
Recordset OpenPartDetails(Database& db, const PartSearch& search);
// The extras (ExtraDetails), read-only.
Recordset OpenExtraDetails(Database& db);

// Moves `rows` to the first row whose Name equals `name` and, for a part, whose Model, Make,
// Year and Body equal each of those that is not empty. False when there is none.
bool FindCatalogueRow(Recordset& rows, const QString& name, bool isPart, const QString& make,
                      const QString& model, const QString& year, const QString& body);

// Writes a new Item row (LastModified = now) and returns its ItemID. The name and description
// are cut to their fields' sizes.
qint32 AddItem(Database& db, const NewCatalogueItem& item, const QDateTime& now);

// Sets the cost and LastModified of the first Item whose Name equals `name` (and, when
// vehicleTypeID >= 0, whose VehicleTypeID equals it). False when there is none.
bool ChangeItemCost(Database& db, const QString& name, qint32 vehicleTypeID, Currency cost,
                    const QDateTime& now);
// Sets RRUnits of the Item; false when there is none with that ItemID.
bool ChangeItemRRUnits(Database& db, qint32 itemID, float hours);

// The VehicleTypeID of the row whose Make, Model, Year and Body equal the texts as given; when
// none does, a row with the trimmed texts is added.
qint32 FindOrAddVehicleType(Database& db, const QString& make, const QString& model,
                            const QString& year, const QString& body);

} // namespace PartsCatalogue
