#pragma once

#include <memory>

class Database;
class LookupListModel;

// The lists a quote window chooses from: vehicles, employees and rate classes. One set per open
// quote database, shared by every quote window on it.
class QuoteLists {
public:
    // Reads the lists' sizes (and the small lists' rows); a list that cannot be read is empty.
    explicit QuoteLists(std::shared_ptr<Database> db);
    ~QuoteLists();
    QuoteLists(const QuoteLists&) = delete;
    QuoteLists& operator=(const QuoteLists&) = delete;

    const std::shared_ptr<Database>& database() const { return m_db; }
    LookupListModel* Vehicles() const { return m_vehicles.get(); }
    LookupListModel* Employees() const { return m_employees.get(); }
    LookupListModel* RateClasses() const { return m_rateClasses.get(); }

private:
    std::shared_ptr<Database> m_db;
    std::unique_ptr<LookupListModel> m_vehicles;
    std::unique_ptr<LookupListModel> m_employees;
    std::unique_ptr<LookupListModel> m_rateClasses;
};
