#pragma once

#include <QString>
#include <QStringList>

// The browser's tabs in their order, with the table each one shows, its record source (a saved
// query over the whole table), its key field and the message of its record check.
namespace BrowseTabs {

enum Index {
    Client = 0,
    Vehicle = 1,
    Employee = 2,
    Rate = 3,
    Item = 4,
    Supplier = 5,
    Insurer = 6,
    VehicleType = 7,
};
constexpr int kRecordTabs = 7; // tabs 0 to 6 show one record at a time
constexpr int kCount = 8;

struct Definition {
    const char* caption;
    const char* table;
    const char* source;
    const char* order; // the fields its source is sorted by, comma-separated
    const char* checkMessage;
};

const Definition& At(int tab);
QString Caption(int tab);
QString Table(int tab);
QString Source(int tab);
// The fields the source sorts by, in order (the key breaks ties).
QStringList OrderFields(int tab);
// The table name followed by "ID".
QString KeyField(int tab);
// The record check's message when a required field is empty.
QString CheckMessage(int tab);
bool IsRecordTab(int tab);

} // namespace BrowseTabs
