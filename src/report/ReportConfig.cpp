/*
 * Turns the configuration values into the template's "business" map plus the GST and
 * labour-heading settings. read() takes them from the configuration store. useBusinessOf()
 * replaces the business details and GST with those a quote database keeps itself, but keeps the
 * configured valid days. empty() serves runs with no configuration. All three build the map
 * through businessValues, so the same keys are present in every case.
 */
#include "report/ReportConfig.h"

#include "database/ConfigStore.h"
#include "quote/BusinessDetails.h"

#include <QLocale>

namespace {
// Reads the recordset's current record. End of file, a missing field or a null value all give an
// empty string; any other value is trimmed.
QString fieldText(Recordset& rs, const char* name) {
    const QString field = QString::fromLatin1(name);
    if (rs.IsEOF() || !rs.HasField(field))
        return {};
    const QVariant v = rs.Fields(field).Value();
    return v.isNull() ? QString() : v.toString().trimmed();
}

// For each field this sets its key and a flag named "has" plus the key with its first letter
// capitalised. For example, "postCode" gives "hasPostCode" and "abn" gives "hasAbn". The flag is
// true only for non-empty text.
QVariantMap businessValues(const std::function<QString(const char*)>& text,
                           std::optional<float> gst) {
    QVariantMap b;
    const struct {
        const char* key;
        const char* field;
    } fields[] = {{"name", "Organisation"},
                  {"address", "Address"},
                  {"city", "City"},
                  {"postCode", "PostCode"},
                  {"phone", "PhoneNumber"},
                  {"fax", "FaxNumber"},
                  {"email", "EmailAddress"},
                  {"abn", "ABN"},
                  {"abnHeading", "RBNHeading"},
                  {"quoteHeader", "QuoteHeader"},
                  {"quoteFooter", "QuoteFooter"},
                  {"invoiceText", "InvoiceText"},
                  {"thankYouText", "PaymentThankyouText"}};
    for (const auto& f : fields) {
        const QString value = text(f.field);
        b.insert(QString::fromLatin1(f.key), value);
        b.insert(QStringLiteral("has") + QChar(QLatin1Char(f.key[0])).toUpper() +
                     QString::fromLatin1(f.key + 1),
                 !value.isEmpty());
    }
    // The default heading is set after the loop, so "hasAbnHeading" stays false when the heading
    // was blank.
    if (b.value(QStringLiteral("abnHeading")).toString().isEmpty())
        b.insert(QStringLiteral("abnHeading"), QStringLiteral("ABN"));
    // City and post code are joined by a space, and empty parts are left out. A city with no post
    // code gives just the city name.
    QStringList place;
    for (const char* key : {"city", "postCode"})
        if (!b.value(QString::fromLatin1(key)).toString().isEmpty())
            place.append(b.value(QString::fromLatin1(key)).toString());
    b.insert(QStringLiteral("place"), place.join(QLatin1Char(' ')));
    // An invoice is a tax invoice only with the business's name and number on it.
    b.insert(QStringLiteral("taxInvoice"), b.value(QStringLiteral("hasName")).toBool() &&
                                               b.value(QStringLiteral("hasAbn")).toBool());
    // This default holds unless read() finds a positive QuoteValidDays or useBusinessOf() carries
    // one over.
    b.insert(QStringLiteral("validDays"), QString::number(ReportConfig::kDefaultValidDays));
    // Formatted in the user's locale with up to seven significant digits: 10 gives "10%". With no
    // GST the text is empty.
    b.insert(QStringLiteral("gstPercent"),
             gst ? QLocale().toString(double(*gst), 'g', 7) + QLatin1Char('%') : QString());
    return b;
}
} // namespace

ReportConfig ReportConfig::read(Database& configDb) {
    ReportConfig c;
    const QHash<QString, QVariant> values = ConfigStore(configDb).Values();
    const auto text = [&values](const char* name) {
        const QVariant v = values.value(QString::fromLatin1(name));
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    // A missing GST value reads as null, so gstPercent stays unset.
    const QVariant gst = values.value(QStringLiteral("GST"));
    if (!gst.isNull())
        c.gstPercent = gst.toFloat();
    // A missing flag reads as false, which gives "Hours".
    const bool units = values.value(QStringLiteral("DisplayHeadingUnitsInReports")).toBool();
    c.labourHeading = units ? QStringLiteral("Units") : QStringLiteral("Hours");
    c.business = businessValues(text, c.gstPercent);
    bool known = false;
    // Only a positive whole number replaces the default: "0", "-5" or "abc" keep 30.
    const int days = text("QuoteValidDays").toInt(&known);
    if (known && days > 0)
        c.business.insert(QStringLiteral("validDays"), QString::number(days));
    return c;
}

void ReportConfig::useBusinessOf(Database& quoteDb) {
    // A quote database without its own business details leaves the configuration untouched.
    if (!BusinessDetails::keptIn(quoteDb))
        return;
    Recordset rs = quoteDb.OpenRecordset(BusinessDetails::tableName(), RecordsetType::Snapshot);
    // Cleared first, so a quote database with no GST value prints no GST instead of the configured
    // one.
    gstPercent.reset();
    if (!rs.IsEOF() && rs.HasField(QStringLiteral("GST"))) {
        const QVariant gst = rs.Fields(QStringLiteral("GST")).Value();
        if (!gst.isNull())
            gstPercent = gst.toFloat();
    }
    // businessValues resets validDays to the default, so the configured value is saved here and
    // put back after. labourHeading is not touched.
    const QVariant validDays = business.value(QStringLiteral("validDays"));
    business = businessValues([&rs](const char* f) { return fieldText(rs, f); }, gstPercent);
    business.insert(QStringLiteral("validDays"), validDays);
}

ReportConfig ReportConfig::empty() {
    ReportConfig c;
    c.labourHeading = QStringLiteral("Hours");
    c.business = businessValues([](const char*) { return QString(); }, std::nullopt);
    return c;
}
