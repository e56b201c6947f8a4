#pragma once

#include <QList>
#include <QString>

class Database;

// One record found by the search box: its kind, its key and the line that shows it.
struct SearchMatch {
    enum class Kind { Client, Vehicle, Quote, Insurer };
    Kind kind = Kind::Client;
    qint64 id = 0;
    QString text;

    bool operator==(const SearchMatch&) const = default;
};

// Finds clients (any part of a name, a phone or fax number typed with or without spaces),
// vehicles (registration, VIN/chassis, make and model), quotes (number, claim number,
// assessor) and insurers from what the user typed. Each word typed must appear somewhere in the
// record; a typed phone number is compared by its digits. The matches come grouped by kind in
// that order, each group in the order of its keys (the index's own order, the fastest to read),
// at most `perGroup` of each kind; a quote whose number is the number typed comes first.
//
// On a file the words are looked up in the full-text index (SearchIndex); on a server database
// the record tables are searched with the server's case-insensitive ILIKE.
//
//   RecordSearch search(db);
//   for (const SearchMatch& m : search.Find("0412 345"))
//       ...
class RecordSearch {
public:
    explicit RecordSearch(Database& db, int perGroup = 8) : m_db(db), m_perGroup(perGroup) {}

    // Throws RuntimeError.
    QList<SearchMatch> Find(const QString& typed) const;

    // The group heading of a kind: "Clients", "Vehicles", "Quotes", "Insurers".
    static QString GroupCaption(SearchMatch::Kind kind);

private:
    // The keys of one kind's matches, in key order.
    QList<qint64> FindKeys(SearchMatch::Kind kind, const QStringList& words) const;
    QList<SearchMatch> Describe(SearchMatch::Kind kind, const QList<qint64>& keys) const;

    Database& m_db;
    int m_perGroup;
};
