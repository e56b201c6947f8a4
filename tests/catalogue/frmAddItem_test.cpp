/*
 * Drives the add-item dialog modally. run fills the dialog with a type (0 part, 1 extra), a name,
 * a vehicle and a 12.50 cost. It queues a callback that acts on the dialog once shown, then
 * returns the data the dialog hands back after closing. The tests check the defaults shown, that a
 * part finds or adds its vehicle type, and that an extra has neither vehicle type nor hours. They
 * also check which names reach the standard parts list and the messages shown when OK is pressed
 * with missing or bad input.
 */
#include "CatalogueFixture.h"
#include "ModalDialogHelper.h"
#include "catalogue/frmAddItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

namespace {

class AddItemTest : public CatalogueFixture {
protected:
    frmAddItem::InterfaceData run(int type, const QString& name,
                                  std::function<void(frmAddItem*)> act,
                                  const QString& make = "Ford", const QString& model = "Falcon",
                                  const QString& year = "1998", const QString& body = "Sedan") {
        // The callback is queued before exec, which does not return until the dialog closes.
        frmAddItem dialog(session);
        dialog.SetInterfaceData(type, name, make, model, year, body, dollars(12.5));
        ModalDialogHelper::onNextShown<frmAddItem>(act);
        dialog.exec();
        EXPECT_FALSE(dialog.isVisible());
        return dialog.GetInterfaceData();
    }
    // Counts VehicleType rows, to see whether run added one.
    int vehicleTypes() {
        Recordset rs =
            db().OpenRecordset("SELECT Count(*) FROM VehicleType", RecordsetType::Snapshot);
        return rs.Fields(0).Value().toInt();
    }
};

} // namespace

TEST_F(AddItemTest, APartFindsOrAddsItsVehicleType) {
    const qint32 falcon = addVehicleType("Ford", "Falcon", "1998", "Sedan");
    db().Execute("INSERT INTO Supplier (Name) VALUES ('Repco')");
    frmAddItem::InterfaceData item = run(0, "Rear Bumper Bar", [](frmAddItem* d) {
        // Here the abbreviation is built from the name's initials, and the cost is shown as
        // currency.
        EXPECT_EQ(box(d, "txtAbbrev")->text(), "RBB");
        EXPECT_EQ(box(d, "txtCost")->text(), "$12.50");
        EXPECT_FALSE(d->findChild<QPushButton*>("cmdSuppliers")->isEnabled());
        d->findChild<QComboBox*>("dbcSupplierItem")->setCurrentText("Repco");
        box(d, "txtSerialCode")->setText("RB-1");
        click(d, "cmdOK");
    });
    EXPECT_EQ(item.CancelFlag, 0);
    EXPECT_EQ(item.VehicleTypeID, falcon);
    EXPECT_EQ(item.Name, "Rear Bumper Bar");
    EXPECT_EQ(item.Abbrev, "RBB");
    EXPECT_EQ(item.CostPerUnit, dollars(12.5));
    // The supplier picked by name comes back as its ID, here the only supplier's.
    EXPECT_EQ(item.SupplierID, lastID("Supplier", "SupplierID"));
    EXPECT_EQ(item.SerialCode, "RB-1");
    // Hours left blank come back as -1.
    EXPECT_FLOAT_EQ(item.RRUnits, -1);
    // The matching vehicle type already stored is reused, so the count stays at one.
    EXPECT_EQ(vehicleTypes(), 1);

    // A vehicle type typed with trailing blanks that matches no row is stored trimmed.
    item = run(
        0, "Grille", [](frmAddItem* d) { click(d, "cmdOK"); }, "Ford ", "Territory  ", "2010",
        "Wagon");
    EXPECT_EQ(vehicleTypes(), 2);
    Recordset added = db().OpenRecordset("SELECT * FROM VehicleType WHERE VehicleTypeID = ?",
                                         RecordsetType::Snapshot, {item.VehicleTypeID});
    EXPECT_EQ(added.Fields("Make").Value().toString(), "Ford");
    EXPECT_EQ(added.Fields("Model").Value().toString(), "Territory");
    // When no supplier is picked, the ID comes back as -1.
    EXPECT_EQ(item.SupplierID, -1);
}

TEST_F(AddItemTest, AnExtraHasNoVehicleTypeOrHours) {
    const frmAddItem::InterfaceData item = run(1, "Mud Flaps", [](frmAddItem* d) {
        EXPECT_FALSE(d->findChild<QGroupBox*>("fraVehicleType")->isEnabled());
        EXPECT_FALSE(box(d, "txtRRUnits")->isEnabled());
        click(d, "cmdOK");
    });
    EXPECT_EQ(item.CancelFlag, 0);
    EXPECT_EQ(item.VehicleTypeID, -1);
    EXPECT_EQ(vehicleTypes(), 0);
}

TEST_F(AddItemTest, TheNameGoesIntoAFilledStandardPartsListOnce) {
    // "Bonnet" is already in the list and is not added again; "Tow Bar" is added; unticking
    // chkAddToPartsList keeps "Roof Rack" out.
    run(1, "Bonnet", [](frmAddItem* d) { click(d, "cmdOK"); });
    run(1, "Tow Bar", [](frmAddItem* d) { click(d, "cmdOK"); });
    run(1, "Roof Rack", [](frmAddItem* d) {
        d->findChild<QCheckBox*>("chkAddToPartsList")->setChecked(false);
        click(d, "cmdOK");
    });
    EXPECT_EQ(MasterPartsList().Names(), QStringList({"Bonnet", "Grille", "Tow Bar"}));

    QString error;
    const QString path = folder.filePath(MasterPartsList::kFileName);
    // A list recreated empty receives nothing, so names are added only to a list that already has
    // some.
    QFile::remove(path);
    ASSERT_TRUE(MasterPartsList::Create(path, {}, &error));
    run(1, "Tow Bar", [](frmAddItem* d) { click(d, "cmdOK"); });
    EXPECT_TRUE(MasterPartsList().Names().isEmpty());
}

TEST_F(AddItemTest, OkNeedsANameAValidCostAndValidHours) {
    // One answer for each message: the first OK press gives one for the missing name, and the
    // second gives two, for cost and then hours.
    prompter.answer(MsgAnswer::OK).answer(MsgAnswer::OK).answer(MsgAnswer::OK);
    const frmAddItem::InterfaceData item = run(0, "", [](frmAddItem* d) {
        click(d, "cmdOK");
        box(d, "txtName")->setText("Bonnet");
        box(d, "txtCost")->setText("abc");
        box(d, "txtRRUnits")->setText("x");
        click(d, "cmdOK"); // both checks run
        EXPECT_TRUE(d->isVisible());
        click(d, "cmdCancel");
    });
    EXPECT_EQ(prompter.prompts()[0].text, "Add item: you must enter a name and cost.");
    EXPECT_EQ(prompter.prompts()[0].caption, "Charge Items");
    EXPECT_EQ(prompter.prompts()[2].text, "'x' is not a valid number.");
    // Cancel gives CancelFlag -1, where OK gives 0.
    EXPECT_EQ(item.CancelFlag, -1);
}
