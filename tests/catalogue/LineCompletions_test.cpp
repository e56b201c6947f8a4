/*
 * Checks the search that offers labour rates and catalogue items as completions while a line
 * description is typed. SetUp adds two vehicle types, five parts and one extra, most named from
 * "fr", plus three rates in two classes. setSources chooses whether items are offered, which rate
 * class is offered, and which vehicle counts as the quote's own. The tests fix the order across
 * groups, the result limit, prefix matching that ignores case and treats wildcard characters as
 * plain text, and that only the chosen sources appear.
 */
#include "CatalogueFixture.h"
#include "catalogue/LineCompletions.h"

namespace {

class LineCompletionsTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        completions = std::make_unique<LineCompletions>(db());
        const qint32 corolla = addVehicleType("Toyota", "Corolla", "2015", "Sedan");
        const qint32 falcon = addVehicleType("Ford", "Falcon", "2010", "Wagon");
        addItem("Front Guard", "FG", dollars(180), falcon);
        addItem("front bumper", "FB", dollars(245), corolla);
        addItem("Front Bumper", "FB", dollars(260), falcon);
        addItem("Fr*nt lamp", "FL", dollars(90), corolla);
        addItem("Freight pack", "FP", dollars(35));
        addItem("Door", "DR", dollars(400), corolla);
        // Each row is class, subclass, rate and rate type ID; Type is 2 for all three rows.
        const QList<QVariantList> rates = {{"Standard", "Front panel", 55, 1},
                                           {"Standard", "Paint", 60, 3},
                                           {"Insurer", "Front end", 70, 1}};
        for (const QVariantList& v : rates)
            db().Execute(QStringLiteral("INSERT INTO Rate (Class, SubClass, Rate, Type, "
                                        "RateTypeID) VALUES (?, ?, ?, 2, ?)"),
                         {v[0], v[1], QVariant::fromValue(dollars(v[2].toDouble())), v[3]});
    }

    // Each completion as "name/kind/price/vehicle".
    QStringList find(const QString& typed, int limit = 20) {
        // Each completion is flattened to text so a whole result compares in one EXPECT_EQ. A
        // labour line shows its rate type ID and an item shows its item type (0 part, 1 extra). A
        // rate has no vehicle, so its last part is empty.
        QStringList out;
        for (const LineCompletion& c : completions->find(typed, limit))
            out.append(QStringLiteral("%1/%2/%3/%4")
                           .arg(c.name,
                                c.labour ? QStringLiteral("labour %1").arg(c.rateTypeId)
                                         : QStringLiteral("item %1").arg(c.itemType),
                                QString::number(c.price.toDouble()), c.vehicle));
        return out;
    }
    static std::string shown(const QStringList& found) {
        return found.join(QStringLiteral(" | ")).toStdString();
    }

    std::unique_ptr<LineCompletions> completions;
};

TEST_F(LineCompletionsTest, RatesComeFirstThenTheVehiclesPartsAndExtrasThenOtherParts) {
    completions->setSources(true, "Standard", "Toyota", "Corolla");
    EXPECT_EQ(
        find("fr"),
        (QStringList{"Front panel/labour 1/55/", "Fr*nt lamp/item 0/90/Toyota Corolla",
                     "Freight pack/item 1/35/", "front bumper/item 0/245/Toyota Corolla",
                     "Front Bumper/item 0/260/Ford Falcon", "Front Guard/item 0/180/Ford Falcon"}))
        << shown(find("fr"));
    // The limit holds across the groups.
    EXPECT_EQ(find("FR", 3).size(), 3);
    // Input that is only blanks offers nothing rather than every row.
    EXPECT_EQ(find("   "), QStringList());
}

TEST_F(LineCompletionsTest, WhatWasTypedIsAPrefixNotAPattern) {
    completions->setSources(true, QString(), "Toyota", "Corolla");
    // The '*' is matched as itself, so only the name that literally begins "Fr*" is found, and a
    // lone '*' or a '?' inside the text matches nothing.
    EXPECT_EQ(find("Fr*"), QStringList{"Fr*nt lamp/item 0/90/Toyota Corolla"});
    EXPECT_EQ(find("*"), QStringList());
    EXPECT_EQ(find("D?or"), QStringList());
}

TEST_F(LineCompletionsTest, OnlyTheSourcesSetAreOffered) {
    // With the flag false no item is offered, not even the vehicle's own front bumper, and only
    // the chosen class's rate appears.
    completions->setSources(false, "Insurer", "Toyota", "Corolla");
    EXPECT_EQ(find("front"), QStringList{"Front end/labour 1/70/"}) << shown(find("front"));
    completions->setSources(true, QString(), QString(), QString());
    // An empty class offers no rate, so "Paint" is not found. With no vehicle set, parts are still
    // offered under their own vehicle.
    EXPECT_EQ(find("pa"), QStringList());
    EXPECT_EQ(find("door"), QStringList{"Door/item 0/400/Toyota Corolla"});
}

} // namespace
