/*
 * Describes the rate tab's record form. It declares the fields, requires Class, SubClass and Rate,
 * names Rate as the amount whose change stamps LastModified, and supplies the lookup behind the
 * rate type choice.
 */
#include "browser/RateForm.h"

#include "browser/BrowseTabs.h"

RateForm::RateForm(Database& db)
    : RecordForm(db, BrowseTabs::Rate),
      m_rateTypes(std::make_unique<LookupList>(db, QStringLiteral("AllRateTypes"),
                                               QStringLiteral("Name"), QStringLiteral("RateTypeID"),
                                               QStringLiteral("RateType"))) {
    // A Stamp field that RecordForm::Save sets to `now` when a rate is added or its Rate changes.
    AddField({.name = QStringLiteral("LastModified"),
              .caption = QStringLiteral("Rate last modified on"),
              .kind = Kind::Stamp});
    AddField({.name = QStringLiteral("Class"),
              .caption = QStringLiteral("Class"),
              .length = 20,
              .toolTip = QStringLiteral("Rate class (eg. insurer name)")});
    AddField({.name = QStringLiteral("SubClass"),
              .caption = QStringLiteral("Subclass"),
              .length = 20,
              .toolTip =
                  QStringLiteral("Rate sub-class (eg. labour type, such as remove and replace)")});
    AddField({.name = QStringLiteral("Rate"),
              .caption = QStringLiteral("Rate"),
              .kind = Kind::Currency,
              .toolTip = QStringLiteral("Rate (dollars/hr)")});
    AddField({.name = QStringLiteral("RateTypeID"),
              .caption = QStringLiteral("Rate Type"),
              .kind = Kind::Choice,
              .objectName = QStringLiteral("dblRateTypes")});
    // Check refuses a save when any of these three is empty after trimming, naming the first empty
    // one in this order.
    SetRequired({QStringLiteral("Class"), QStringLiteral("SubClass"), QStringLiteral("Rate")});
    SetStampedAmount(QStringLiteral("Rate"));
    // The browser's rates are all of type 2, set when added and when a rate type is chosen.
    SetAddedValues({{QStringLiteral("Type"), 2}});
}

// Only RateTypeID has a lookup; every other field gets null, as in the base form.
LookupList* RateForm::Lookup(const QString& field) const {
    return field == QLatin1String("RateTypeID") ? m_rateTypes.get() : nullptr;
}
