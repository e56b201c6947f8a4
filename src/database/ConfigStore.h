#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Database;

// The configuration: the one record of table Config in the configuration database, with the
// workshop's details and the program's options. Nothing else opens that table.
//
// Reads give Null (or the type's empty value) when the record or the field is missing. Every
// save is one transaction and throws RuntimeError on failure; a save without the record throws
// error 3021 "No current record.".
class ConfigStore {
public:
    explicit ConfigStore(Database& config) : m_config(config) {}

    // Writes a configuration database as it is delivered: the Config table with its older
    // fields and one record with empty business details and an empty list of recent quotes.
    static bool CreateDelivered(const QString& path, QString* error);

    // Creates the table with its record when missing and adds, in order, every field a newer
    // release introduced, giving each new field its first value; the fields that hold paths
    // become Memo so that any path fits. One transaction: on failure nothing is changed.
    void Upgrade();

    bool HasRecord() const;
    QVariant Value(const QString& field) const;
    QString Text(const QString& field) const;
    bool Flag(const QString& field) const;
    // The GST percentage; none when it is not set.
    std::optional<float> Gst() const;
    // "Quotes are lost after N days": a quote left Quoted longer counts as lost on the dashboard.
    // 30 when it is not set or out of the range 1 to 365 the options offer.
    int QuoteLostDays() const;
    static constexpr int kDefaultQuoteLostDays = 30;
    // Every field of the record by name, read at once; empty without the record.
    QHash<QString, QVariant> Values() const;

    void Save(const QString& field, const QVariant& value);
    void Save(const QHash<QString, QVariant>& values);

    // One save of the options: fields of the configuration and of the Markup record of a quote
    // database (an empty set leaves its record alone; of the markup only the five percentages
    // NewMarkup, NonGenuineMarkup, SHandMarkup, StandardFreight and InterStateFreight are
    // written). The two files cannot share one transaction, so the markups travel inside the
    // configuration's transaction as a pending copy (table PendingMarkup, keyed by the quote
    // database's path) and are then written to the quote database. A save cut short between
    // the two is finished when that quote database is next opened: the old options or the new
    // ones hold, never half of each.
    void Save(const QHash<QString, QVariant>& values, Database& quote,
              const QHash<QString, QVariant>& markup);
    // Writes the markups a save left pending for this quote database; false when none were.
    bool FinishPendingMarkup(Database& quote);

    // The four quotes opened last (fields Quote1 to Quote4, most recent first, 0 for an empty
    // place); none when the record or the fields are missing.
    std::optional<QList<qint32>> RecentQuoteIds() const;
    // Stores four places, padded with 0.
    void SaveRecentQuoteIds(const QList<qint32>& ids);

    // What the browser adds to a vehicle's insurance details when an insurer is chosen; stored
    // packed in AdditionalVehicleInsuranceFields.
    struct InsuranceFields {
        bool abn = false;
        bool postalAddress = false;
    };
    InsuranceFields AdditionalInsuranceFields() const;
    static int Pack(InsuranceFields fields);
    static InsuranceFields Unpack(int stored);

    // Adds a plain-text logon the user accepted to PlainLogonAccounts (one a line), once.
    void AddPlainLogonAccount(const QString& account);

private:
    Database& m_config;
};
