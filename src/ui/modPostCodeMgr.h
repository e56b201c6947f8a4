#pragma once

#include <QString>
#include <functional>
#include <optional>

class Database;
class RuntimeError;

// The table PostCode of suburbs (kept in capitals) and their post codes, which the program
// learns as records are saved. Suburbs are compared without regard to case; values are cut to
// their fields' sizes on writing and always bound. Failures throw RuntimeError.
class modPostCodeMgr {
public:
    explicit modPostCodeMgr(Database& db) : m_db(db) {}

    // Asked when the stored post code of the suburb differs from the one given: true changes it.
    using ChangeQuestion = std::function<bool(const QString& stored)>;

    // Told of a failure inside LookupPostCode with the step's handler name ("FindSuburb",
    // "UpdatePostCode:ErrorHandler", "AddPostCode:ErrorHandler"); a failed search then counts as
    // an unknown suburb and a failed write leaves the table as it was.
    using Failure = std::function<void(const QString& handler, const RuntimeError& err)>;

    // The post code to show for the suburb:
    // - empty suburb: the post code as given;
    // - post code given: with lookupOnly, it as given; otherwise a stored different one may be
    //   changed (when `change` agrees), an unknown suburb is learnt, and it is returned;
    // - no post code given: the stored one, or empty text.
    // Without `failed` a failure throws RuntimeError.
    QString LookupPostCode(const QString& suburb, const QString& postCode, bool lookupOnly,
                           const ChangeQuestion& change, const Failure& failed = {});

    // The stored post code of the suburb, nothing when the suburb is unknown.
    std::optional<QString> FindSuburb(const QString& suburb);
    void UpdatePostCode(const QString& suburb, const QString& postCode);
    void AddPostCode(const QString& suburb, const QString& postCode);

    // The question LookupPostCode asks through `change`.
    static QString ChangeQuestionText(const QString& suburb, const QString& stored,
                                      const QString& given);

private:
    int fieldSize(const QString& field) const;

    Database& m_db;
};
