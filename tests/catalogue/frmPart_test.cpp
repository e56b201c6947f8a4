/*
 * Tests the parts and extras dialog that builds a charge line. SetUp adds a bonnet for each of two
 * vehicles, a bumper whose name holds quotes and wildcard characters, and an item with no vehicle
 * that is listed as an extra. run shows a new dialog modally for the first vehicle with a given
 * name, type, attribute and markup and a freight of 0.05, lets act drive it, and returns the line
 * it hands back. pick selects a list row by its leading text and emits clicked as a mouse click
 * would; listed reads a list's rows; option clicks an item-group radio button. Prompts are
 * answered through the fixture's scripted prompter, so each test queues its answers before the
 * action that raises them.
 */
#include "CatalogueFixture.h"
#include "ModalDialogHelper.h"
#include "catalogue/frmAddItem.h"
#include "catalogue/frmMarkup.h"
#include "catalogue/frmPart.h"
#include "catalogue/frmPartsList.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QTest>

namespace {

class PartTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        falcon = addVehicleType("Ford", "Falcon", "1998", "Sedan");
        const qint32 corolla = addVehicleType("Toyota", "Corolla", "2005", "Hatchback");
        bonnet = addItem("Bonnet", "B", dollars(450), falcon, 2.5f);
        addItem("Bonnet", "B", dollars(390), corolla, 2.0f);
        // A raw string keeps the quotes, %, _ and * in the stored name exactly as written.
        bumper = addItem(R"(Bar "Sport" 50%_*)", "BS", dollars(120), falcon);
        mudFlaps = addItem("Mud Flaps", "MF", dollars(35));
    }

    // A new line for the Falcon, shown modally with `act`.
    frmPart::InterfaceData run(std::function<void(frmPart*)> act, const QString& name = "",
                               int type = 0, int attrib = 0, float markup = 0) {
        frmPart dialog(session);
        // A named line gets a $10 cost and an unnamed line an empty Currency. Quantity 1 and
        // freight 0.05 are the same for every run.
        EXPECT_TRUE(dialog.SetInterfaceData(name, name.isEmpty() ? Currency() : dollars(10), 1,
                                            markup, 0.05f, type, attrib));
        dialog.SetVehicleType("Ford", "Falcon", "1998", "Sedan");
        ModalDialogHelper::onNextShown<frmPart>(act);
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible());
        return dialog.GetInterfaceData();
    }
    static void pick(frmPart* d, const char* list, const QString& text) {
        auto* view = d->findChild<QListView*>(list);
        // With MatchStartsWith, a prefix such as "Bonnet" finds the row even though the row text
        // goes on with the vehicle. At most one hit is asked for.
        const QModelIndexList found = view->model()->match(
            view->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchStartsWith);
        // The ASSERT returns only from pick. The text is printed so the failure shows which row
        // was missing.
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        view->setCurrentIndex(found[0]);
        // setCurrentIndex does not emit clicked, so the signal is emitted by hand to run the
        // dialog's click handler.
        emit view->clicked(found[0]);
    }
    static QStringList listed(frmPart* d, const char* list) {
        QAbstractItemModel* model = d->findChild<QListView*>(list)->model();
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r)
            rows << model->index(r, 0).data().toString();
        return rows;
    }
    static void option(frmPart* d, int index) {
        d->findChild<QRadioButton*>(QStringLiteral("optItemGroup(%1)").arg(index))->click();
    }

    // These hold -1 until SetUp stores the IDs of the inserted rows.
    qint32 falcon = -1, bonnet = -1, bumper = -1, mudFlaps = -1;
};

} // namespace

TEST_F(PartTest, ListsThePartsOfTheVehicleAndTheExtras) {
    run([this](frmPart* d) {
        EXPECT_EQ(d->windowTitle(), "Charge Items: Parts and Extras");
        // The first vehicle has two parts, the bonnet and the bumper; the other vehicle's bonnet
        // is not listed.
        EXPECT_EQ(listed(d, "dblPart").size(), 2);
        // "Bar" sorts before "Bonnet", so the bumper comes first.
        EXPECT_TRUE(listed(d, "dblPart")[0].startsWith("Bar \"Sport\""));
        EXPECT_EQ(listed(d, "dblExtra"), QStringList({"Mud Flaps"}));
        // A name pattern narrows the list; the cost box is emptied.
        box(d, "txtName")->setText("Bon*");
        click(d, "cmdRebuildPartsList");
        // The pattern "Bon*" leaves only the bonnet.
        EXPECT_EQ(listed(d, "dblPart").size(), 1);
        EXPECT_EQ(box(d, "txtCost")->text(), "");
        click(d, "cmdClose");
    });
}

TEST_F(PartTest, PickingACatalogueItemReturnsItUnchanged) {
    const frmPart::InterfaceData line = run([](frmPart* d) {
        pick(d, "dblPart", "Bonnet");
        EXPECT_EQ(box(d, "txtAbbrev")->text(), "B");
        EXPECT_EQ(box(d, "txtCost")->text(), "$450.00");
        EXPECT_EQ(box(d, "txtLastModified")->text(), "1/3/2024");
        EXPECT_EQ(box(d, "txtCostDuration")->text(), "2.0 week(s)");
        // For a part the cost label reads "per Part"; the "&" marks the keyboard shortcut.
        EXPECT_EQ(d->findChild<QLabel*>("lblCost")->text(), "&Cost per Part");
        box(d, "txtQty")->setText("2");
        click(d, "cmdOk");
    });
    EXPECT_EQ(line.CancelFlag, 0);
    EXPECT_EQ(line.ItemID, bonnet);
    EXPECT_EQ(line.Name, "Bonnet");
    EXPECT_EQ(line.CostPerUnit, dollars(450));
    EXPECT_FLOAT_EQ(line.Qty, 2);
    // run passed a markup of 0, yet 0.25 comes back. The line's markup is set inside the dialog
    // and not taken from the caller.
    EXPECT_FLOAT_EQ(line.Markup, 0.25f);
    EXPECT_FLOAT_EQ(line.Freight, 0.05f);
    EXPECT_EQ(line.ItemType, 0);
    EXPECT_EQ(line.ItemAttrib, 0);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(PartTest, TheItemTypeSetsTheMarkupButNeverTheFreight) {
    struct Case {
        int option;
        float markup;
        int type;
        int attrib;
    };
    // Each case clicks one item-group option and gives the markup, type and attribute that option
    // should produce. Option 1 makes the line an extra, with no markup.
    const Case cases[] = {{4, 0.15f, 0, 4}, {2, 0.20f, 0, 2}, {3, 0.15f, 0, 3}, {1, 0, 1, 0}};
    for (const Case& c : cases) {
        // As an extra, "Bonnet" is not in the catalogue, so the add question appears. It is
        // answered No, which leaves the ItemID at -1.
        if (c.type == 1)
            prompter.answer(MsgAnswer::No); // no extra of that name: not added
        const frmPart::InterfaceData line = run([&](frmPart* d) {
            box(d, "txtName")->setText("Bonnet");
            box(d, "txtCost")->setText("450");
            option(d, c.option);
            click(d, "cmdOk");
        });
        EXPECT_FLOAT_EQ(line.Markup, c.markup) << c.option;
        // Freight stays at the 0.05 passed in for every option.
        EXPECT_FLOAT_EQ(line.Freight, 0.05f) << c.option;
        EXPECT_EQ(line.ItemType, c.type) << c.option;
        EXPECT_EQ(line.ItemAttrib, c.attrib) << c.option;
        EXPECT_EQ(line.ItemID, c.type == 1 ? -1 : bonnet) << c.option;
    }
}

TEST_F(PartTest, AnEditedLineKeepsItsMarkup) {
    // run gives the named line a $10 cost while the catalogue bonnet costs $450, so the change
    // question appears. No leaves the stored cost alone.
    prompter.answer(MsgAnswer::No); // the cost differs from the catalogue's
    const frmPart::InterfaceData line = run(
        [](frmPart* d) {
            // The attribute 3 passed in selects option 3 when the dialog opens.
            EXPECT_TRUE(d->findChild<QRadioButton*>("optItemGroup(3)")->isChecked());
            click(d, "cmdOk");
        },
        "Bonnet", 0, 3, 0.4f);
    // The 0.4 passed in is kept rather than replaced by option 3's 0.15.
    EXPECT_FLOAT_EQ(line.Markup, 0.4f);
    EXPECT_EQ(line.ItemAttrib, 3);
    EXPECT_EQ(line.ItemID, bonnet);
}

TEST_F(PartTest, AChangedCostCanBeMadePermanent) {
    // Two rounds on the same item: No leaves the stored cost at 450, then Yes writes 475.50.
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        prompter.answer(answer);
        const frmPart::InterfaceData line = run([](frmPart* d) {
            pick(d, "dblPart", "Bonnet");
            box(d, "txtCost")->setText("$475.50");
            click(d, "cmdOk");
        });
        EXPECT_EQ(prompter.last().text,
                  "The cost for this charge item was changed from '$450.00' to '$475.50'.\n\n"
                  "Make this change permanent?");
        EXPECT_EQ(prompter.last().caption, "Tavrin");
        EXPECT_EQ(line.CostPerUnit, dollars(475.5));
        EXPECT_EQ(line.ItemID, bonnet);
        if (answer == MsgAnswer::No) {
            EXPECT_EQ(itemField(bonnet, "CostPerUnit").value<Currency>(), dollars(450));
        }
    }
    EXPECT_EQ(itemField(bonnet, "CostPerUnit").value<Currency>(), dollars(475.5));
    // Making the cost permanent also sets LastModified to the value of Clock::now().
    EXPECT_EQ(itemField(bonnet, "LastModified").toDateTime(), Clock::now());
    // The Corolla's bonnet keeps its cost.
    Recordset other = db().OpenRecordset("SELECT CostPerUnit FROM Item WHERE Name = 'Bonnet' "
                                         "AND ItemID <> ?",
                                         RecordsetType::Snapshot, {bonnet});
    // Only the picked ItemID is updated. The other vehicle's bonnet, which has the same name,
    // keeps 390.
    EXPECT_EQ(other.Fields(0).Value().value<Currency>(), dollars(390));
}

TEST_F(PartTest, ANameWithQuotesAndWildcardsIsFoundByItsText) {
    // Yes stores the new cost. The item is still found and updated even though its name holds
    // quotes, %, _ and *.
    prompter.answer(MsgAnswer::Yes);
    const frmPart::InterfaceData line = run([](frmPart* d) {
        pick(d, "dblPart", "Bar");
        box(d, "txtCost")->setText("130");
        click(d, "cmdOk");
    });
    EXPECT_EQ(line.ItemID, bumper);
    EXPECT_EQ(line.Name, R"(Bar "Sport" 50%_*)");
    EXPECT_EQ(itemField(bumper, "CostPerUnit").value<Currency>(), dollars(130));
    EXPECT_TRUE(reporter.reports().isEmpty());
}

TEST_F(PartTest, AnUnknownItemIsReturnedOrAddedToTheCatalogue) {
    // Declined: the line is returned outside the catalogue.
    prompter.answer(MsgAnswer::No);
    // Three paths follow: the add question declined, the add dialog cancelled, and the add dialog
    // accepted.
    frmPart::InterfaceData line = run([](frmPart* d) {
        box(d, "txtName")->setText("Spoiler");
        box(d, "txtCost")->setText("99");
        click(d, "cmdOk");
    });
    EXPECT_EQ(prompter.last().text,
              "This charge item does not exist in your database.\n\nWould you like to add it?");
    EXPECT_EQ(line.CancelFlag, 0);
    EXPECT_EQ(line.ItemID, -1);
    EXPECT_EQ(line.Name, "Spoiler");

    // The new item dialog cancelled: the same.
    prompter.answer(MsgAnswer::Yes);
    // This handler is queued before run, so it fires when frmPart opens frmAddItem from inside its
    // own modal loop.
    ModalDialogHelper::onNextShown<frmAddItem>([](frmAddItem* d) { click(d, "cmdCancel"); });
    line = run([](frmPart* d) {
        box(d, "txtName")->setText("Spoiler");
        box(d, "txtCost")->setText("99");
        click(d, "cmdOk");
    });
    EXPECT_EQ(line.ItemID, -1);

    // Accepted: the row is written for the Falcon.
    prompter.answer(MsgAnswer::Yes);
    ModalDialogHelper::onNextShown<frmAddItem>([](frmAddItem* d) {
        // The add dialog opens prefilled: the abbreviation with the typed name and the cost
        // formatted as currency.
        EXPECT_EQ(box(d, "txtAbbrev")->text(), "Spoiler");
        EXPECT_EQ(box(d, "txtCost")->text(), "$99.00");
        box(d, "txtName")->setText("Rear Spoiler");
        box(d, "txtRRUnits")->setText("1.5");
        click(d, "cmdOK");
    });
    line = run([](frmPart* d) {
        option(d, 2);
        box(d, "txtName")->setText("Spoiler");
        box(d, "txtCost")->setText("99");
        click(d, "cmdOk");
    });
    // New rows get IDs above the last one added in SetUp.
    ASSERT_GT(line.ItemID, mudFlaps);
    EXPECT_EQ(line.Name, "Rear Spoiler");
    EXPECT_EQ(line.ItemAttrib, 2);
    EXPECT_EQ(itemField(line.ItemID, "Name").toString(), "Rear Spoiler");
    EXPECT_EQ(itemField(line.ItemID, "VehicleTypeID").toInt(), falcon);
    EXPECT_FLOAT_EQ(itemField(line.ItemID, "RRUnits").toFloat(), 1.5f);
    // Choosing option 2 sets the line's attribute to 2; the stored item's Type is still 0.
    EXPECT_EQ(itemField(line.ItemID, "Type").toInt(), 0);
    EXPECT_EQ(itemField(line.ItemID, "LastModified").toDateTime(), Clock::now());
    // The name entered in the add dialog is also placed in the master parts list.
    EXPECT_TRUE(MasterPartsList().Contains("Rear Spoiler"));
}

TEST_F(PartTest, AnExtrasCostChangeIsStoredAndTheVehicleBoxesEmptied) {
    prompter.answer(MsgAnswer::Yes);
    const frmPart::InterfaceData line = run([](frmPart* d) {
        pick(d, "dblExtra", "Mud Flaps");
        // Selecting an extra empties the vehicle boxes and disables them, and the cost label
        // changes to "Charge".
        EXPECT_EQ(box(d, "txtMake")->text(), "");
        EXPECT_FALSE(box(d, "txtMake")->isEnabled());
        EXPECT_EQ(d->findChild<QLabel*>("lblCost")->text(), "Char&ge");
        box(d, "txtCost")->setText("$40");
        click(d, "cmdOk");
    });
    EXPECT_EQ(line.ItemType, 1);
    // An extra carries no markup.
    EXPECT_FLOAT_EQ(line.Markup, 0);
    EXPECT_EQ(line.ItemID, mudFlaps);
    EXPECT_EQ(itemField(mudFlaps, "CostPerUnit").value<Currency>(), dollars(40));
}

TEST_F(PartTest, BadInputKeepsTheDialogOpen) {
    struct Case {
        QString name, cost, qty;
        QString message; // empty: accepted after the cost = 0 warning
        QString costAfter;
    };
    const QString missing = "You must enter a name, cost/rate, quantity/hours and item type.";
    // Each case gives name, cost and quantity, the one prompt expected, and the cost box text
    // after that prompt.
    const Case cases[] = {
        {"", "$5", "1", missing, "$5"},
        {"Bonnet", "$5", "", missing, "$5"},
        {"Bonnet", "abc", "1",
         "'abc' is not a valid currency amount.\nExample of a valid amount: 30,123.45", ""},
        {"Bonnet", "$5", "x", "'x' is not a valid number.", "$5"},
        {"Bonnet", "$5", "-2", "'-2' is not a valid quantity: a quantity cannot be negative.",
         "$5"},
        {"Bonnet", "$", "1", "Warning: you are proceeding with cost = 0.", "$0.00"},
        {"Bonnet", "", "1", "Warning: you are proceeding with cost = 0.", "$0.00"},
    };
    for (const Case& c : cases) {
        // The prompter is cleared each round so that prompts()[0] belongs to this case.
        prompter.clear();
        // The zero-cost warning is answered with Cancel so that the dialog stays open; every other
        // message only needs OK.
        prompter.answer(c.message.startsWith("Warning") ? MsgAnswer::Cancel : MsgAnswer::OK);
        run([&](frmPart* d) {
            box(d, "txtName")->setText(c.name);
            box(d, "txtCost")->setText(c.cost);
            box(d, "txtQty")->setText(c.qty);
            click(d, "cmdOk");
            EXPECT_TRUE(d->isVisible()) << c.message.toStdString();
            // A cost of "$" or empty raises the zero warning and sets the box to "$0.00", while a
            // cost that cannot be read is emptied.
            EXPECT_EQ(box(d, "txtCost")->text(), c.costAfter) << c.message.toStdString();
            // Close ends the modal loop after each refused attempt.
            click(d, "cmdClose");
        });
        ASSERT_EQ(prompter.prompts().size(), 1) << c.message.toStdString();
        EXPECT_EQ(prompter.prompts()[0].text, c.message);
    }

    prompter.clear();
    prompter.answer(MsgAnswer::No); // the catalogue cost differs
    const frmPart::InterfaceData line = run([](frmPart* d) {
        box(d, "txtName")->setText("Bonnet");
        // The thousands separator is accepted, so "1,234.5" becomes 1234.5. The No answers the
        // catalogue-cost question.
        box(d, "txtCost")->setText("1,234.5");
        click(d, "cmdOk");
    });
    EXPECT_EQ(line.CostPerUnit, dollars(1234.5));
}

TEST_F(PartTest, FindAllReportsAVehicleWithoutParts) {
    prompter.answer(MsgAnswer::OK);
    run([](frmPart* d) {
        box(d, "txtMake")->setText("Holden");
        box(d, "txtModel")->setText("Gemini");
        click(d, "cmdFindAllParts");
        EXPECT_TRUE(listed(d, "dblPart").isEmpty());
        click(d, "cmdClose");
    });
    // The make and model are named between asterisks, and the list is left empty.
    EXPECT_EQ(prompter.last().text, "No parts were found for '* Holden Gemini *'.");
    EXPECT_EQ(prompter.last().caption, "Quote Editor");
    EXPECT_EQ(prompter.last().icon, MsgIcon::Information);
}

TEST_F(PartTest, CloseAndOtherWaysOutReturnCancelled) {
    EXPECT_EQ(run([](frmPart* d) { click(d, "cmdClose"); }).CancelFlag, -1);
    frmPart dialog(session);
    // A null QString name is refused: SetInterfaceData returns false, one report with code -3 is
    // raised, and the dialog reports itself cancelled. An empty "" name, as used elsewhere, is
    // accepted.
    EXPECT_FALSE(dialog.SetInterfaceData(QString(), Currency(), 1, 0, 0, 0, 0));
    ASSERT_EQ(reporter.reports().size(), 1);
    EXPECT_EQ(reporter.reports()[0].text, "argument 'Name' is NULL");
    EXPECT_EQ(reporter.reports()[0].code, -3);
    EXPECT_EQ(dialog.GetInterfaceData().CancelFlag, -1);
}

TEST_F(PartTest, TheMarkupDialogSetsMarkupAndFreight) {
    frmMarkup markup(session);
    // The markup dialog passed in is the one cmdMarkup shows.
    frmPart dialog(session, nullptr, &markup);
    dialog.SetInterfaceData("", Currency(), 1, 0, 0, 0, 0);
    ModalDialogHelper::onNextShown<frmPart>([](frmPart* d) {
        // The inner handler is queued while the outer one runs, so it catches the markup dialog
        // that cmdMarkup opens.
        ModalDialogHelper::onNextShown<frmMarkup>([](frmMarkup* m) {
            EXPECT_EQ(m->MarkupOption(), 3); // a new part: "New"
            // Freight option 1 gives the 0.05 checked below, although SetInterfaceData passed a
            // freight of 0.
            m->findChild<QRadioButton*>("optFreightGroup(1)")->click();
            click(m, "cmdDone");
        });
        click(d, "cmdMarkup");
        box(d, "txtName")->setText("Bonnet");
        box(d, "txtCost")->setText("450");
        click(d, "cmdOk");
    });
    // This answer is queued before exec because the question comes only after OK.
    prompter.answer(MsgAnswer::No); // not in the (empty) parts list
    dialog.exec();
    const frmPart::InterfaceData line = dialog.GetInterfaceData();
    EXPECT_FLOAT_EQ(line.Markup, 0.25f);
    EXPECT_FLOAT_EQ(line.Freight, 0.05f);
}

TEST_F(PartTest, TheStandardPartsListFillsTheName) {
    run([](frmPart* d) {
        box(d, "txtName")->setText("Old");
        ModalDialogHelper::onNextShown<frmPartsList>([](frmPartsList* list) {
            list->SeekName("Grille");
            click(list, "cmdCopy");
        });
        click(d, "cmdPartsList");
        EXPECT_EQ(box(d, "txtName")->text(), "Grille");
        box(d, "txtName")->setText("Other");
        // Cancelled: the name chosen before is given again.
        ModalDialogHelper::onNextShown<frmPartsList>(
            [](frmPartsList* list) { click(list, "cmdCancel"); });
        click(d, "cmdPartsList");
        EXPECT_EQ(box(d, "txtName")->text(), "Grille");
        click(d, "cmdClose");
    });
}

TEST_F(PartTest, TheVehiclesModelIsFoundAsItStandsAndAnUnfinishedPatternIsExplained) {
    const qint32 ae = addVehicleType("Toyota", "Corolla [AE]", "1998", "Sedan");
    addItem("Door", "D", dollars(400), ae);
    addItem("Door", "D", dollars(410), addVehicleType("Toyota", "Corolla A", "1998", "Sedan"));
    frmPart dialog(session);
    ASSERT_TRUE(dialog.SetInterfaceData("", Currency(), 1, 0, 0, 0, 0));
    dialog.SetVehicleType("Toyota", "Corolla [AE]", "1998", "Sedan");
    // The dialog is shown without exec, so the test drives it directly.
    dialog.show();
    const QStringList corollaAE{"Door  [Toyota Corolla [AE] 1998 Sedan]"};
    EXPECT_EQ(listed(&dialog, "dblPart"), corollaAE);

    prompter.answer(MsgAnswer::OK);
    QLineEdit* name = box(&dialog, "txtName");
    QTest::mouseClick(name, Qt::LeftButton);
    // The name box is empty, so keyClicks builds exactly "Door [".
    QTest::keyClicks(name, "Door [");
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdRebuildPartsList"), Qt::LeftButton);
    EXPECT_EQ(prompter.last().text,
              "'Door [' in Name cannot be searched for: the '[' has no closing ']'.\n\nTo search "
              "for *, ?, # or [ itself, enclose it in brackets, for example [[].");
    EXPECT_EQ(prompter.last().caption, "Quote Editor");
    // The warning leaves the list as it was.
    EXPECT_EQ(listed(&dialog, "dblPart"), corollaAE);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(reporter.reports().isEmpty());
}
