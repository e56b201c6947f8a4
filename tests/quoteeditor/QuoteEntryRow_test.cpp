/*
 * Drives the quote window's entry row through simulated keys and clicks, then checks what it
 * stored. Typing a description offers a completer list of catalogue parts and labour rates, and
 * picking one fills the row. Enter writes a QuoteDetail line and clears the row. The fixture seeds
 * markup, hourly rates and parts. Its helpers follow the row's own focus and tab order, and read
 * stored lines back in insertion order. The tests also cover totals, grid grouping by section, the
 * revision prompt on authorised quotes, refused input, rate types reordered by another connection,
 * and F2 in the grid.
 */
#include "ModalDialogHelper.h"
#include "QuoteEditorFixture.h"
#include "catalogue/frmLabour.h"
#include "catalogue/frmPart.h"
#include "core/QuoteCodes.h"
#include "core/QuoteLine.h"
#include "database/RowReader.h"
#include "quoteeditor/QuoteGridModel.h"
#include "settings/RateTypes.h"
#include "shell/frmGenSetting.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

namespace {

// Keystrokes go to whichever widget holds focus, so the tests move through the boxes by the row's
// own tab order rather than by name.
QWidget* focused() {
    return QApplication::focusWidget();
}

class QuoteEntryRowTest : public QuoteEditorTest {
protected:
    // Seeds known prices so the list text, stored charges and totals can be checked exactly.
    void SetUp() override {
        QuoteEditorTest::SetUp();
        // Every markup row is set to 20, which is why a picked part shows "20" in the markup box
        // and is stored as 0.2.
        db().Execute(QStringLiteral("UPDATE Markup SET NewMarkup = 20"));
        // fromCents(5500) is $55.00, the Panel rate that the list text and the stored labour
        // charge are checked against.
        for (const auto& [rate, cents] : {std::pair{"Panel", 5500}, std::pair{"Paint", 6000}})
            db().Execute(
                QStringLiteral("UPDATE Rate SET Rate = ? WHERE SubClass = ?"),
                {QVariant::fromValue(Currency::fromCents(cents)), QString::fromLatin1(rate)});
        // Three Type 0 items: a bumper and a guard with VehicleTypeID 1, and a second bumper with
        // VehicleTypeID 2. The first test expects the two type-1 rows listed before the type-2
        // bumper.
        for (const QVariantList& v : QList<QVariantList>{
                 {"Front Bumper", 24500, 1}, {"Front Guard", 18000, 1}, {"Front Bumper", 26000, 2}})
            db().Execute(QStringLiteral("INSERT INTO Item (Type, Name, CostPerUnit, "
                                        "VehicleTypeID) VALUES (0, ?, ?, ?)"),
                         {v[0], QVariant::fromValue(Currency::fromCents(v[1].toLongLong())), v[2]});
    }

    // A new quote for the Toyota with the Standard rates, its window active.
    frmQuote* openQuote() {
        // Activation comes after opening because QTest key and mouse events only reach widgets
        // once their window is active.
        frmQuote* quote = newQuoteWithVehicle(0);
        activate();
        return quote;
    }
    void activate() {
        // The deprecated call is wrapped to silence its warning; the wait after it fails the test
        // if the editor never becomes active.
        QT_IGNORE_DEPRECATIONS(QApplication::setActiveWindow(editor);)
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
    }
    static QLineEdit* entryBox(const frmQuote* quote, const char* name) {
        return Control<QLineEdit>(quote, QString::fromLatin1(name));
    }
    // Clicks into the description and types it.
    static void typeDescription(const frmQuote* quote, const QString& text) {
        QLineEdit* name = entryBox(quote, "txtEntryName");
        // The click puts focus in the description box, so the Tabs in tabAndEnter start from
        // there.
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, text);
    }
    // Types the boxes after the description, each after a Tab, and presses Enter.
    static void tabAndEnter(const QStringList& boxes) {
        // Each Tab moves focus on before the text is typed. With an empty list only Enter is
        // pressed, on whatever box holds focus.
        for (const QString& text : boxes) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QTest::keyClicks(focused(), text);
        }
        QTest::keyClick(focused(), Qt::Key_Return);
    }
    static QAbstractItemView* offered(const frmQuote* quote) {
        // The popup belongs to the description box's completer. qWaitFor keeps processing events
        // until it shows; the popup is returned even if the wait timed out, after the expectation
        // has failed.
        QAbstractItemView* popup = entryBox(quote, "txtEntryName")->completer()->popup();
        EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
        return popup;
    }
    QList<QuoteLine> storedLines() {
        QList<QuoteLine> lines;
        // Ordering by QuoteDetailID puts the first line entered at index 0.
        RowReader rows = db().ReadRows(QStringLiteral("SELECT ") + QuoteLineFields().join(", ") +
                                       QStringLiteral(" FROM QuoteDetail ORDER BY QuoteDetailID"));
        while (rows.next())
            lines.append(QuoteLineOf(rows));
        return lines;
    }
    static QString total(const frmQuote* quote, const char* box) {
        return Control<QLineEdit>(quote, QString::fromLatin1(box))->text();
    }
    // Only the four text boxes are checked; the type label is not.
    static bool rowEmpty(const frmQuote* quote) {
        for (const char* name :
             {"txtEntryName", "txtEntryQuantity", "txtEntryPrice", "txtEntryMarkup"})
            if (!entryBox(quote, name)->text().isEmpty())
                return false;
        return true;
    }
};

// Picks the second list row by keyboard, types a quantity, and checks the stored line, the total
// and the cleared row.
TEST_F(QuoteEntryRowTest, APartIsPickedFromTheListByKeysAndAddedWithEnter) {
    ScriptedPrompter prompter;
    frmQuote* quote = openQuote();
    typeDescription(quote, QStringLiteral("fro"));
    QAbstractItemView* popup = offered(quote);
    // The Toyota's parts first, each with its price; the Falcon's after them.
    QStringList shown;
    for (int row = 0; row < popup->model()->rowCount(); ++row)
        shown.append(popup->model()->index(row, 0).data().toString());
    EXPECT_EQ(shown, (QStringList{"Front Bumper  (part, $245.00, Toyota Corolla)",
                                  "Front Guard  (part, $180.00, Toyota Corolla)",
                                  "Front Bumper  (part, $260.00, Ford Falcon)"}));
    // Two Downs land on the second row, which is the guard.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(entryBox(quote, "txtEntryName")->text(), QStringLiteral("Front Guard"));
    EXPECT_EQ(entryBox(quote, "txtEntryPrice")->text(), QStringLiteral("$180.00"));
    EXPECT_EQ(entryBox(quote, "txtEntryMarkup")->text(), QStringLiteral("20"));
    // Picking moves focus on to the quantity box, so the "2" typed next goes there.
    ASSERT_EQ(focused(), entryBox(quote, "txtEntryQuantity"));
    QTest::keyClicks(focused(), QStringLiteral("2"));
    // An empty list only presses Enter, which stores the line.
    tabAndEnter({});

    const QList<QuoteLine> lines = storedLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].name, QStringLiteral("Front Guard"));
    EXPECT_EQ(lines[0].itemId, 2);
    EXPECT_EQ(lines[0].type, ItemType::Part);
    EXPECT_EQ(lines[0].units, 2.0f);
    // The stored charge is the cost before markup; markup is stored as the fraction 0.2 of the
    // "20" shown.
    EXPECT_EQ(lines[0].adjustedCharge, Currency::fromCents(18000));
    EXPECT_FLOAT_EQ(lines[0].markup, 0.2f);
    // 2 x 180 with 20 % markup, and 10 % GST.
    EXPECT_EQ(total(quote, "txtGrandTotal"), QStringLiteral("$475.20"));
    EXPECT_TRUE(rowEmpty(quote));
    EXPECT_EQ(focused(), entryBox(quote, "txtEntryName"));
    // No prompts means nothing was refused or asked while the line was entered.
    EXPECT_EQ(prompter.prompts().size(), 0);
}

// Picks labour with the mouse, then types a part that is not chosen from the list, and checks how
// the grid groups and totals them.
TEST_F(QuoteEntryRowTest, LabourIsPickedByClickAndLinesShowGroupedBySection) {
    ScriptedPrompter prompter;
    frmQuote* quote = openQuote();
    typeDescription(quote, QStringLiteral("pa"));
    QAbstractItemView* popup = offered(quote);
    ASSERT_EQ(popup->model()->rowCount(), 2);
    EXPECT_EQ(popup->model()->index(1, 0).data().toString(),
              QStringLiteral("Panel  (labour, $55.00 an hour)"));
    // Clicking the centre of the row's rectangle picks it, as a user's click would.
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                      popup->visualRect(popup->model()->index(1, 0)).center());
    EXPECT_EQ(Control<QLabel>(quote, QStringLiteral("lblEntryType"))->text(),
              QStringLiteral("Labour: Panel"));
    // A labour pick disables the markup box, so the Enter below goes straight from quantity.
    EXPECT_FALSE(entryBox(quote, "txtEntryMarkup")->isEnabled());
    QTest::keyClicks(entryBox(quote, "txtEntryQuantity"), QStringLiteral("2.5"));
    QTest::keyClick(entryBox(quote, "txtEntryQuantity"), Qt::Key_Return);

    // A part typed after it: the list offers the catalogue's, but none was chosen.
    typeDescription(quote, QStringLiteral("Front"));
    offered(quote);
    // From the description, Tab reaches quantity ("1") and then price ("100"). With no item
    // chosen, the line gets itemId -1 and no markup.
    tabAndEnter({QStringLiteral("1"), QStringLiteral("100")});

    const QList<QuoteLine> lines = storedLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, QStringLiteral("Panel"));
    EXPECT_EQ(lines[0].type, ItemType::Labour);
    EXPECT_EQ(lines[0].rateTypeId, 1);
    EXPECT_EQ(lines[0].units, 2.5f);
    // For labour the units are hours (2.5) and the charge is the hourly rate of 55.00.
    EXPECT_EQ(lines[0].adjustedCharge, Currency::fromCents(5500));
    EXPECT_EQ(lines[1].name, QStringLiteral("Front"));
    EXPECT_EQ(lines[1].itemId, -1);
    EXPECT_EQ(lines[1].markup, 0.0f);

    // The part comes first under its heading, the labour under its rate type's.
    auto* grid = qobject_cast<QuoteGridModel*>(linesOf(quote));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    const QHeaderView* rows = gridOf(quote)->verticalHeader();
    EXPECT_EQ(grid->value(0, "Name").toString(), QStringLiteral("Front"));
    EXPECT_EQ(rows->model()->headerData(0, Qt::Vertical).toString(),
              QStringLiteral("Parts and Extras"));
    EXPECT_EQ(rows->model()->headerData(1, Qt::Vertical).toString(),
              QStringLiteral("Labour: Repair"));
    EXPECT_EQ(grid->index(0, 0).data().toString(), QStringLiteral("Part"));
    EXPECT_EQ(grid->index(1, 0).data().toString(), QStringLiteral("Repair"));
    EXPECT_EQ(total(quote, "txtPartsTotal"), QStringLiteral("$100.00"));
    // 2.5 × 55.00 = 137.50 for labour, plus 1 × 100.00 for parts, gives a view total of 237.50.
    EXPECT_EQ(total(quote, "txtLabourTotal"), QStringLiteral("$137.50"));
    EXPECT_EQ(total(quote, "txtViewTotal"), QStringLiteral("$237.50"));
    EXPECT_EQ(prompter.prompts().size(), 0);
}

TEST_F(QuoteEntryRowTest, AnAuthorisedQuoteAsksTheRevisionQuestionAsTheDialogsDo) {
    // The quote starts at revision 2, so the prompt offers 3.
    const qint32 id = insertQuote(JobStatus::Authorised, 2);
    editor->EditQuote(id);
    frmQuote* quote = editor->ActiveQuote();
    activate();
    QString asked;
    // Registered before Enter because the prompt opens modally inside that key press. The handler
    // reads the message and answers Yes.
    ModalDialogHelper::onNextShown<frmGenSetting>([&asked](frmGenSetting* prompt) {
        asked = prompt->findChild<QLabel*>(QStringLiteral("lblInfoMessage"))->text();
        QuoteEditorTest::clickButtonOf(prompt, QStringLiteral("&Yes"));
    });
    typeDescription(quote, QStringLiteral("Door"));
    tabAndEnter({QStringLiteral("1"), QStringLiteral("100")});
    EXPECT_TRUE(asked.contains(QStringLiteral("is AUTHORISED.")));
    EXPECT_TRUE(asked.contains(QStringLiteral("from its current value of '2' to '3' now?")));
    // Answering Yes raises the revision both in the database and in the form, and the line is
    // still stored.
    EXPECT_EQ(quoteField(id, QStringLiteral("Revision")).toInt(), 3);
    EXPECT_EQ(Control<QLineEdit>(quote, QStringLiteral("txtQuoteRevision"))->text(),
              QStringLiteral("3"));
    EXPECT_EQ(storedLines().size(), 1);
}

TEST_F(QuoteEntryRowTest, BadInputIsRefusedWithTheDialogsMessagesAndEscClearsTheRow) {
    ScriptedPrompter prompter;
    frmQuote* quote = openQuote();
    struct Case {
        const char* name;
        QStringList boxes; // quantity, price, markup
        QString message;
        QLineEdit* refused;
    };
    // The boxes are filled in tab order (quantity, price, then markup). A null refused pointer
    // means no particular box is expected to hold focus afterwards.
    const Case cases[] = {
        {"Door",
         {"1", "abc"},
         "'abc' is not a valid currency amount.\nExample of a valid amount: 30,123.45",
         entryBox(quote, "txtEntryPrice")},
        {"Door",
         {"two", "100"},
         "'two' is not a valid number.",
         entryBox(quote, "txtEntryQuantity")},
        {"Door",
         {"-1", "100"},
         "'-1' is not a valid quantity: a quantity cannot be negative.",
         entryBox(quote, "txtEntryQuantity")},
        {"Door",
         {"1", "100", "150"},
         "'150' is not a valid percentage.",
         entryBox(quote, "txtEntryMarkup")},
        {"",
         {"1", "100"},
         "You must enter a name, cost/rate, quantity/hours and item type.",
         nullptr},
        // Refused by the quote itself, as any line write is.
        {"Door", {"10", "99999999999999"}, AmountTooLargeText(), nullptr},
    };
    // Every case reuses the same quote, so each must leave nothing stored and end with the row
    // emptied by Escape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // One OK is queued per case; pending dropping to 0 below shows exactly one prompt consumed
        // it.
        prompter.answer(MsgAnswer::OK);
        typeDescription(quote, QString::fromLatin1(c.name));
        tabAndEnter(c.boxes);
        ASSERT_EQ(prompter.pending(), 0);
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, QStringLiteral("Tavrin"));
        EXPECT_TRUE(storedLines().isEmpty());
        // A refused box gets focus back with its text cleared, ready for retyping.
        if (c.refused) {
            EXPECT_EQ(focused(), c.refused);
            EXPECT_TRUE(c.refused->text().isEmpty());
        }
        // Escape clears the whole row, and the next case types its description again from empty.
        QTest::keyClick(focused(), Qt::Key_Escape);
        EXPECT_TRUE(rowEmpty(quote));
    }
}

// Another workstation (a second connection) reorders the rate types after the quote was opened,
// and twice after "Panel" (a Repair rate) was picked in the list: the line is refused, the list
// is offered again, and picked again it goes in under Repair.
TEST_F(QuoteEntryRowTest, LabourWhoseTypeWasReorderedAfterItWasPickedIsOfferedAgain) {
    ScriptedPrompter prompter;
    frmQuote* quote = openQuote();
    // A second connection to the same database stands in for the other workstation.
    Database there = Database::Open(app.TavrinDBName);
    RateTypes types(there);
    // Each Move result is asserted so the reorder is sure to have happened before the line is
    // entered.
    ASSERT_EQ(types.Move(1, QStringLiteral("Repair"), +1, app.TavrinDBName, nullptr), 2);
    // Matches the first row whose text starts with the labour prefix, so the part entries cannot
    // be picked by mistake.
    const auto pickPanel = [&] {
        QAbstractItemView* popup = offered(quote);
        const QModelIndexList found =
            popup->model()->match(popup->model()->index(0, 0), Qt::DisplayRole,
                                  QStringLiteral("Panel  (labour"), 1, Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(found[0]).center());
    };
    typeDescription(quote, QStringLiteral("pan"));
    pickPanel();
    // These two moves come after the pick, so the rate type id held by the row no longer points at
    // Repair.
    ASSERT_EQ(types.Move(2, QStringLiteral("Repair"), +1, app.TavrinDBName, nullptr), 3);
    ASSERT_EQ(types.Move(2, QStringLiteral("Refinishing"), -1, app.TavrinDBName, nullptr), 1);
    prompter.answer(MsgAnswer::OK);
    // Enter on the quantity box with nothing typed; the row's stale rate type is refused with the
    // warning checked below.
    QTest::keyClick(entryBox(quote, "txtEntryQuantity"), Qt::Key_Return);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.last().text,
              QStringLiteral("The rate types were reordered or renamed at another workstation "
                             "after this labour's type was picked, so this labour line was not "
                             "saved. The quote now shows its lines as they are; enter the labour "
                             "again."));
    EXPECT_EQ(prompter.last().icon, MsgIcon::Warning);
    EXPECT_TRUE(storedLines().isEmpty());

    pickPanel();
    // No quantity is typed, yet the line is stored with 1.0 units.
    QTest::keyClick(entryBox(quote, "txtEntryQuantity"), Qt::Key_Return);
    const QList<QuoteLine> lines = storedLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].name, QStringLiteral("Panel"));
    EXPECT_EQ(lines[0].rateTypeId, 3);
    EXPECT_EQ(lines[0].units, 1.0f);
    // Confirms that id 3 now names Repair, so the second pick carried the id as it stands after
    // the moves.
    RowReader type =
        db().ReadRows(QStringLiteral("SELECT Name FROM RateType WHERE RateTypeID = 3"));
    ASSERT_TRUE(type.next());
    EXPECT_EQ(type.text(0), QStringLiteral("Repair"));
}

TEST_F(QuoteEntryRowTest, F2EditsTheQuantityInPlaceAndTheDialogStaysWhereNothingIsEditable) {
    ScriptedPrompter prompter;
    frmQuote* quote = openQuote();
    // The part (2 × 100.00) and the labour (10 h × 55.00) are added directly, without the entry
    // row.
    quote->AddPart(-1, QStringLiteral("Door"), 2, Currency::fromCents(10000), 0, 0, ItemType::Part,
                   PartAttrib::New, true);
    quote->AddLabour(QStringLiteral("Panel"), 10, Currency::fromCents(5500), ItemType::Labour, 1,
                     QStringLiteral("Repair"), true);
    QTableView* grid = gridOf(quote);
    const auto click = [grid](int row, int column) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    };
    // Row 0 is the part, since parts are grouped first; the test expects column 2 to be the
    // quantity.
    click(0, 2);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(qobject_cast<QLineEdit*>(focused()), nullptr);
    // Ctrl+A selects the old quantity so that typing "3" replaces it.
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), QStringLiteral("3"));
    QTest::keyClick(focused(), Qt::Key_Return);
    // Lets the editor's commit reach the database before the stored line is read.
    QApplication::processEvents();
    EXPECT_EQ(storedLines().at(0).units, 3.0f);
    // 3 x 100 + 10 x 55, and 10 % GST.
    EXPECT_EQ(total(quote, "txtGrandTotal"), QStringLiteral("$935.00"));

    // On the type column F2 is still Action | Selected Rows | Edit: the line's dialog.
    bool opened = false;
    ModalDialogHelper::onNextShown<frmLabour>([&opened](frmLabour* dialog) {
        opened = true;
        dialog->reject();
    });
    click(1, 0);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(opened);

    // Double-clicking a row selector opens the line's dialog too.
    opened = false;
    ModalDialogHelper::onNextShown<frmPart>([&opened](frmPart* dialog) {
        opened = true;
        dialog->reject();
    });
    const QHeaderView* selectors = grid->verticalHeader();
    // The point is the middle of section 0, in the header viewport's coordinates.
    QTest::mouseDClick(selectors->viewport(), Qt::LeftButton, {},
                       QPoint(selectors->width() / 2, selectors->sectionViewportPosition(0) +
                                                          selectors->sectionSize(0) / 2));
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompter.prompts().size(), 0);
}

} // namespace
