/*
 * Holds the three lookup lists a quote window picks from, all read from one shared database:
 * vehicles keyed by VehicleID showing VehicleDetails, employees showing Initials, and rate classes
 * from DistinctRates. Each list is refreshed once here; the models are owned by this object and
 * handed out as raw pointers valid while it lives.
 */
#include "quoteeditor/QuoteLists.h"

#include "core/RuntimeError.h"
#include "ui/LookupListModel.h"

QuoteLists::QuoteLists(std::shared_ptr<Database> db)
    : m_db(std::move(db)),
      // A workshop's vehicles run to hundreds of thousands: read by the block, in plate order.
      m_vehicles(std::make_unique<LookupListModel>(
          m_db, LookupListModel::Definition{QStringLiteral("AllVehicleDetails"),
                                            QStringLiteral("VehicleID"),
                                            {QStringLiteral("VehicleDetails")},
                                            QStringLiteral("Vehicle"),
                                            QStringLiteral("Plate")})),
      m_employees(std::make_unique<LookupListModel>(
          m_db, LookupListModel::Definition{QStringLiteral("AllEmployeeDetails"),
                                            QStringLiteral("EmployeeID"),
                                            {QStringLiteral("Initials")},
                                            {},
                                            {}})),
      m_rateClasses(std::make_unique<LookupListModel>(
          m_db, LookupListModel::Definition{QStringLiteral("DistinctRates"),
                                            QStringLiteral("Class"),
                                            {QStringLiteral("Class")},
                                            {},
                                            {}})) {
    // Each list is read on its own, so a RuntimeError on one still lets the others be read.
    for (LookupListModel* list : {Vehicles(), Employees(), RateClasses()}) {
        try {
            list->refresh();
        } catch (const RuntimeError&) {
            // Empty until it is read again (the box's focus reads it).
        }
    }
}

QuoteLists::~QuoteLists() = default;
