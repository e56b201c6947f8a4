/*
 * Drives the labour-line dialog against the rates of one class. SetUp adds a vehicle with two
 * parts, only one of which has hours, and four rates: three in the class under test and one in
 * another. run loads the class's rates into the dialog along with the vehicle and an optional
 * existing line. It queues a callback to act once the dialog is shown, runs it modally and returns
 * what it hands back. The tests cover what picking a subclass fills in, the checks made on OK and
 * the order of their prompts, how an edited line is placed on its rate, and how the part search
 * fills hours and can store changed hours on the part.
 */
#include "CatalogueFixture.h"
#include "ModalDialogHelper.h"
#include "catalogue/frmLabour.h"
#include "catalogue/frmPartSearch.h"
#include "database/QueryDef.h"

#include <QListView>

namespace {

class LabourTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        const qint32 falcon = addVehicleType("Ford", "Falcon", "1998", "Sedan");
        // Only the bonnet has hours (2.5); the guard's stay null, which the no-hours test relies
        // on.
        bonnet = addItem("Bonnet", "B", dollars(450), falcon, 2.5f);
        guard = addItem("Guard Front Left", "GFL", dollars(300), falcon);
        addRate("Remove and Replace", 2, dollars(55), 2);
        addRate("Panel Repair", 3, dollars(60), 1);
        addRate("Refinish", 4, dollars(65), 3);
        // This rate matches Remove and Replace in Type and rate type but is in another class, so
        // the list under test must show three rows, not four.
        addRate("Other Class Rate", 2, dollars(99), 2, "NRMA");
    }

    // Type becomes the line's ItemType when the rate is picked, and rateTypeID picks the name the
    // line reports; the tests read 1 back as "Repair" and 2 as "Remove and Replace".
    void addRate(const QString& subClass, int type, Currency rate, qint32 rateTypeID,
                 const QString& rateClass = "Standard") {
        db().Execute("INSERT INTO Rate (Class, SubClass, Rate, Type, RateTypeID, LastModified) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {rateClass, subClass, QVariant::fromValue(rate), type, rateTypeID,
                      QDateTime(QDate(2024, 1, 15), QTime(0, 0))});
    }

    Recordset rates() { return frmLabour::RatesOfClass(db(), "Standard"); }

    frmLabour::InterfaceData run(std::function<void(frmLabour*)> act,
                                 const QString& description = "", Currency rate = Currency(),
                                 float hours = 0, int type = 0, qint32 rateTypeID = 0,
                                 const QString& rateTypeName = {}) {
        frmLabour dialog(session);
        Recordset rows = rates();
        // SetInterfaceData returns false when it refuses its arguments.
        EXPECT_TRUE(dialog.SetInterfaceData("Standard", rows, "Ford", "Falcon", "1998", "Sedan",
                                            description, rate, hours, type, rateTypeID,
                                            rateTypeName));
        ModalDialogHelper::onNextShown<frmLabour>(act);
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible());
        return dialog.GetInterfaceData();
    }
    // Selects the first row whose text starts with text, then emits clicked, because
    // setCurrentIndex alone does not emit it and the dialog reacts to clicks.
    static void pick(QListView* view, const QString& text) {
        const QModelIndexList found = view->model()->match(
            view->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchStartsWith);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        view->setCurrentIndex(found[0]);
        emit view->clicked(found[0]);
    }
    static void pickRate(frmLabour* d, const QString& text) {
        pick(d->findChild<QListView*>("dblRateSubClass"), text);
    }
    static QPushButton* selectPart(frmLabour* d) {
        return d->findChild<QPushButton*>("cmdSelectPart");
    }

    qint32 bonnet = -1, guard = -1;
};

} // namespace

TEST_F(LabourTest, PickingASubclassSetsTypeDescriptionAndRate) {
    const frmLabour::InterfaceData line = run([](frmLabour* d) {
        EXPECT_EQ(box(d, "txtRateClass")->text(), "Standard");
        EXPECT_EQ(d->findChild<QListView*>("dblRateSubClass")->model()->rowCount(), 3);
        // Select Part is off before any pick, on for Remove and Replace, and off again for Panel
        // Repair.
        EXPECT_FALSE(selectPart(d)->isEnabled());
        box(d, "txtDescription")->setText("typed first");
        box(d, "txtHours")->setText("1.5");
        pickRate(d, "Remove and Replace");
        EXPECT_TRUE(selectPart(d)->isEnabled());
        pickRate(d, "Panel Repair");
        EXPECT_FALSE(selectPart(d)->isEnabled());
        // Picking a rate replaces the typed description with the subclass and fills in the rate,
        // but leaves the typed hours.
        EXPECT_EQ(box(d, "txtDescription")->text(), "Panel Repair");
        EXPECT_EQ(box(d, "txtRate")->text(), "$60.00");
        EXPECT_EQ(box(d, "txtHours")->text(), "1.5");
        EXPECT_EQ(box(d, "txtRateDuration")->text(), "1.9 month(s)");
        click(d, "cmdOk");
    });
    EXPECT_EQ(line.CancelFlag, 0);
    EXPECT_EQ(line.Description, "Panel Repair");
    EXPECT_EQ(line.Rate, dollars(60));
    EXPECT_FLOAT_EQ(line.Hrs, 1.5f);
    // ItemType is the picked rate's Type (Panel Repair was added with 3), and RateTypeID is its
    // rate type ID (1).
    EXPECT_EQ(line.ItemType, 3);
    EXPECT_EQ(line.RateTypeID, 1);
    EXPECT_EQ(line.RateTypeName, "Repair");
}

TEST_F(LabourTest, ANewLineNeedsARateFromTheList) {
    prompter.answer(MsgAnswer::OK);
    const frmLabour::InterfaceData line = run([](frmLabour* d) {
        box(d, "txtDescription")->setText("Straighten");
        // A description, rate and hours typed with no rate picked are refused with one prompt. The
        // description is typed again because picking overwrote it.
        box(d, "txtRate")->setText("50");
        box(d, "txtHours")->setText("2");
        click(d, "cmdOk");
        EXPECT_TRUE(d->isVisible());
        pickRate(d, "Refinish");
        box(d, "txtDescription")->setText("Straighten");
        click(d, "cmdOk");
    });
    EXPECT_EQ(prompter.prompts()[0].text,
              "Please pick a rate from the 'Rates List - Subclasses' list.");
    EXPECT_EQ(line.ItemType, 4);
    EXPECT_EQ(line.Description, "Straighten");
    // The rate comes from the picked row (65), not from the 50 typed before the pick.
    EXPECT_EQ(line.Rate, dollars(65));
}

TEST_F(LabourTest, ZeroRateAndHoursAreConfirmedOneByOne) {
    // Answers in order: OK to rate 0, then Cancel to hours 0, which keeps the dialog open; on the
    // second press, OK to both. The hours stay 0 because run passes 0 by default.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::Cancel);
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    const frmLabour::InterfaceData line = run([](frmLabour* d) {
        pickRate(d, "Refinish");
        box(d, "txtRate")->setText("$0.00");
        click(d, "cmdOk");
        EXPECT_TRUE(d->isVisible());
        click(d, "cmdOk");
    });
    QStringList texts;
    for (const auto& p : prompter.prompts())
        texts << p.text;
    EXPECT_EQ(texts, QStringList({"Warning: you are proceeding with rate = 0.",
                                  "Warning: you are proceeding with hours = 0.",
                                  "Warning: you are proceeding with rate = 0.",
                                  "Warning: you are proceeding with hours = 0."}));
    EXPECT_EQ(prompter.prompts()[1].buttons, MsgButtons::OKCancel);
    EXPECT_EQ(line.CancelFlag, 0);
    // Currency() is zero, which matches the "$0.00" typed.
    EXPECT_EQ(line.Rate, Currency());
}

TEST_F(LabourTest, BadInputIsRefused) {
    struct Case {
        QString rate, hours, message;
    };
    // Each case picks Refinish, which fills the description, then types a rate and hours. The
    // check is the last prompt and the CancelFlag of -1 that closing gives. In the third case only
    // the hours are missing, yet the general message is shown.
    const Case cases[] = {
        {"abc", "1", "'abc' is not a valid currency amount.\nExample of a valid amount: 30,123.45"},
        {"$50", "-1", "'-1' is not a valid number of hours: hours cannot be negative."},
        {"$50", "", "You must enter a description, hours and rate."},
    };
    for (const Case& c : cases) {
        // Prompts and answers are cleared for each case, so last() is this case's message.
        prompter.clear();
        prompter.answer(MsgAnswer::OK);
        const frmLabour::InterfaceData line = run([&](frmLabour* d) {
            pickRate(d, "Refinish");
            box(d, "txtRate")->setText(c.rate);
            box(d, "txtHours")->setText(c.hours);
            click(d, "cmdOk");
            EXPECT_TRUE(d->isVisible());
            click(d, "cmdClose");
        });
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(line.CancelFlag, -1);
    }
}

TEST_F(LabourTest, AnEditedLineIsShownOnItsRate) {
    frmLabour dialog(session);
    // QString() is null and is refused, while the "" that run passes by default is empty but not
    // null, and is accepted.
    EXPECT_FALSE(dialog.SetInterfaceData("Standard", rates(), "", "", "", "", QString(), Currency(),
                                         0, 0, 0));
    EXPECT_EQ(reporter.reports().last().text, "'Description' argument is NULL");
    EXPECT_EQ(reporter.reports().last().code, -4);

    // The line has Type 2 and rate type 1. It is shown on Panel Repair, whose rate type is 1
    // although its Type is 3. It keeps its own ItemType 2 and rate $57.50, and its description is
    // trimmed.
    const frmLabour::InterfaceData line = run(
        [](frmLabour* d) {
            EXPECT_EQ(box(d, "txtDescription")->text(), "Fit bonnet");
            EXPECT_EQ(box(d, "txtRate")->text(), "$57.50");
            EXPECT_EQ(box(d, "txtHours")->text(), "3");
            EXPECT_EQ(d->findChild<QListView*>("dblRateSubClass")->currentIndex().data(),
                      "Panel Repair");
            click(d, "cmdOk");
        },
        "  Fit bonnet ", dollars(57.5), 3, 2, 1, "Shown as");
    EXPECT_EQ(line.ItemType, 2);
    EXPECT_EQ(line.RateTypeID, 1);
    EXPECT_EQ(line.RateTypeName, "Repair"); // as read with its rate
    EXPECT_EQ(line.Description, "Fit bonnet");

    // A type the class has no rate of keeps the name the caller showed it by.
    const frmLabour::InterfaceData other =
        run([](frmLabour* d) { click(d, "cmdOk"); }, "Blend", dollars(40), 1, 4, 7, "Blending");
    EXPECT_EQ(other.RateTypeID, 7);
    EXPECT_EQ(other.RateTypeName, "Blending");
}

TEST_F(LabourTest, SelectPartBringsThePartsHoursAndCanStoreChangedOnes) {
    // Yes answers the question whether the changed hours should be stored on the part.
    prompter.answer(MsgAnswer::Yes);
    const frmLabour::InterfaceData line = run([](frmLabour* d) {
        pickRate(d, "Remove and Replace");
        ModalDialogHelper::onNextShown<frmPartSearch>([](frmPartSearch* s) {
            auto* list = s->findChild<QListView*>("dblPartSearch");
            // Both parts added in SetUp are listed.
            EXPECT_EQ(list->model()->rowCount(), 2);
            pick(list, "Bonnet");
            // Picking a part shows its stored hours and its vehicle.
            EXPECT_EQ(box(s, "txtRRUnits")->text(), "2.5");
            EXPECT_EQ(box(s, "txtMake")->text(), "Ford");
            box(s, "txtRRUnits")->setText("3");
            click(s, "cmdOk");
        });
        click(d, "cmdSelectPart");
        EXPECT_EQ(box(d, "txtHours")->text(), "3");
        // The description becomes the subclass with the part name in brackets, and the hours take
        // the 3 typed in the search window.
        EXPECT_EQ(box(d, "txtDescription")->text(), "Remove and Replace (Bonnet)");
        click(d, "cmdOk");
    });
    EXPECT_EQ(prompter.prompts()[0].text,
              "During editing, Remove and Replace Hours were changed from '2.5' to '3'.\n\n"
              "Make this change permanent?");
    // The Yes answer wrote 3 into the bonnet's RRUnits.
    EXPECT_FLOAT_EQ(itemField(bonnet, "RRUnits").toFloat(), 3);
    EXPECT_EQ(line.Description, "Remove and Replace (Bonnet)");
    EXPECT_FLOAT_EQ(line.Hrs, 3);
    EXPECT_EQ(line.RateTypeID, 2);
    EXPECT_EQ(line.RateTypeName, "Remove and Replace");
}

TEST_F(LabourTest, APartWithoutHoursLeavesTheHoursAndAsksNothing) {
    prompter.answer(MsgAnswer::OK); // "No record selected."
    run([](frmLabour* d) {
        pickRate(d, "Remove and Replace");
        box(d, "txtHours")->setText("1.25");
        ModalDialogHelper::onNextShown<frmPartSearch>([](frmPartSearch* s) {
            // OK with no part picked brings up a prompt and keeps the search window open.
            click(s, "cmdOk");
            EXPECT_TRUE(s->isVisible());
            pick(s->findChild<QListView*>("dblPartSearch"), "Guard");
            EXPECT_EQ(box(s, "txtRRUnits")->text(), "");
            // Typing 0 over the guard's blank hours is not taken, so the line keeps 1.25 and no
            // question about storing hours is asked.
            box(s, "txtRRUnits")->setText("0");
            click(s, "cmdOk");
        });
        click(d, "cmdSelectPart");
        EXPECT_EQ(box(d, "txtHours")->text(), "1.25");
        EXPECT_EQ(box(d, "txtDescription")->text(), "Remove and Replace (Guard Front Left)");
        click(d, "cmdClose");
    });
    EXPECT_EQ(prompter.prompts()[0].text, "No record selected.");
    EXPECT_EQ(prompter.prompts()[0].caption, "Orlenta Tavrin");
    // The guard's hours are still null in the table.
    EXPECT_TRUE(itemField(guard, "RRUnits").isNull());
}
