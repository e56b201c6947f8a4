/*
 * Tests the query builder, which assembles a condition one step at a time from a field, an
 * operator and a value. SetUp gives it a recordset over AllItems holding four items, and a field
 * list with one header entry and five field entries, each passed with a number. chooseField and
 * chooseOperator select a list entry and emit itemClicked as a mouse click would. value types into
 * the value box and presses Update, and query reads the condition text. The tests follow the step
 * states, the type checks on values, the record count or error shown by Test, and Cancel emptying
 * both the query and the field list.
 */
#include "CatalogueFixture.h"
#include "ModalDialogHelper.h"
#include "catalogue/frmQueryBuilder.h"

#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

class QueryBuilderTest : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        builder = std::make_unique<frmQueryBuilder>(session.TavrinDB);
        const qint32 falcon = addVehicleType("Ford", "Falcon", "1998", "Sedan");
        addItem("Bonnet", "B", dollars(450), falcon);
        // Two rows named "Bonnet" let a test query count 2 records.
        addItem("Bonnet", "B", dollars(390), falcon);
        addItem("Grille", "G", dollars(120), falcon);
        // The apostrophe in this name exercises quote escaping in conditions.
        addItem("O'Brien Flare", "OF", dollars(80), falcon);
        builder->SetSearchRecordset(db().OpenRecordset("AllItems", RecordsetType::Dynaset));
        builder->QueryBuilderClear();
        builder->AddField("<---- Fields from 'AllItems' ---->", 0);
        builder->AddField("Item.Name", 10);
        builder->AddField("Item.CostPerUnit", 5);
        builder->AddField("Item.LastModified", 8);
        // Entries written as "= (...) value" carry a fixed value, so choosing one skips the value
        // step.
        builder->AddField("Item.Type = (extra) 1", 2);
        builder->AddField("Item.Selected = (selected) True", 1);
    }

    void chooseField(const QString& entry) {
        auto* list = builder->findChild<QListWidget*>("lstFields");
        QListWidgetItem* item = list->findItems(entry, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        list->setCurrentItem(item);
        // setCurrentItem does not emit itemClicked, so the signal is emitted by hand.
        emit list->itemClicked(item);
    }
    void chooseOperator(int index) {
        auto* list = builder->findChild<QListWidget*>("lstOperators");
        list->setCurrentRow(index);
        emit list->itemClicked(list->item(index));
    }
    void value(const QString& text) {
        builder->findChild<QPlainTextEdit*>("txtValue")->setPlainText(text);
        click(builder.get(), "cmdUpdate");
    }
    QString query() { return builder->findChild<QPlainTextEdit*>("txtQuery")->toPlainText(); }
    bool enabled(const char* name) { return builder->findChild<QWidget*>(name)->isEnabled(); }

    std::unique_ptr<frmQueryBuilder> builder;
};

} // namespace

TEST_F(QueryBuilderTest, BuildsAConditionStepByStep) {
    // OK and Test stay disabled until there is a condition.
    EXPECT_FALSE(enabled("cmdOk"));
    EXPECT_FALSE(enabled("cmdTest"));
    chooseField("<---- Fields from 'AllItems' ---->"); // a header does nothing
    EXPECT_EQ(builder->Step(), QueryBuilderState::ChooseField);

    chooseField("Item.Name");
    EXPECT_TRUE(enabled("lstOperators"));
    // Once a field is chosen, the field list is disabled and the operator list enabled, which
    // keeps the steps in order.
    EXPECT_FALSE(enabled("lstFields"));
    chooseOperator(0);
    EXPECT_TRUE(enabled("txtValue"));
    EXPECT_EQ(builder->findChild<QLabel*>("lblSampleFieldValues")->text(),
              "Values for field 'Name' from table 'Item'");
    auto* samples = builder->findChild<QListView*>("dblSampleFieldValues");
    // The sample values are distinct, so the two bonnets show once: Bonnet, Grille and O'Brien
    // Flare, with Grille in row 1.
    ASSERT_EQ(samples->model()->rowCount(), 3);
    samples->setCurrentIndex(samples->model()->index(1, 0));
    click(builder.get(), "cmdSelectValue");
    EXPECT_EQ(builder->findChild<QPlainTextEdit*>("txtValue")->toPlainText(), "Grille");
    value("Smith");
    // A text value is written inside single quotes.
    EXPECT_EQ(query(), "Item.Name = 'Smith'");
    EXPECT_TRUE(enabled("cmdOr"));
    EXPECT_TRUE(enabled("cmdOk"));

    click(builder.get(), "cmdOr");
    chooseField("Item.Selected = (selected) True");
    // The fixed value "True" is written as soon as the operator is chosen, and the builder moves
    // on to choosing AND or OR.
    chooseOperator(0); // a fixed value is written at once
    EXPECT_EQ(query(), "Item.Name = 'Smith' OR Item.Selected = True");
    EXPECT_EQ(builder->Step(), QueryBuilderState::ChooseLogical);

    click(builder.get(), "cmdAnd");
    click(builder.get(), "cmdOpenBracket");
    chooseField("Item.LastModified");
    chooseOperator(4);
    // The value is read day first and written month first between # signs: "13-4-1996" becomes
    // #04-13-1996#.
    value("13-4-1996");
    click(builder.get(), "cmdCloseBracket");
    EXPECT_EQ(query(), "Item.Name = 'Smith' OR Item.Selected = True AND (Item.LastModified >= "
                       "#04-13-1996# )");

    builder->SetIsHidden(false);
    click(builder.get(), "cmdOk");
    // OK hides the dialog, and QueryStr returns the query text.
    EXPECT_TRUE(builder->IsHidden());
    EXPECT_EQ(builder->QueryStr(), query());
}

TEST_F(QueryBuilderTest, ValuesAreWrittenAsTheFieldsType) {
    chooseField("Item.CostPerUnit");
    chooseOperator(2);
    prompter.answer(MsgAnswer::OK);
    value("cheap");
    // A value that does not fit the field's type is refused, and the step stays at EnterValue.
    EXPECT_EQ(prompter.last().text,
              "'cheap' is not a valid value for the field 'CostPerUnit' (a number).");
    EXPECT_EQ(builder->Step(), QueryBuilderState::EnterValue);
    value("$2.50");
    // Operator 2 writes ">", and "$2.50" is written as the plain number 2.5.
    EXPECT_EQ(query(), "Item.CostPerUnit > 2.5");
    click(builder.get(), "cmdClear");
    EXPECT_EQ(query(), "");
    // Clear empties the text and goes back to choosing a field.
    EXPECT_EQ(builder->Step(), QueryBuilderState::ChooseField);

    // A trailing blank is dropped from what OK hands back.
    chooseField("Item.LastModified");
    chooseOperator(3);
    // Operator 3 writes "<". The date is read day first, as above.
    value("1/4/2024");
    click(builder.get(), "cmdOk");
    EXPECT_EQ(builder->QueryStr(), "Item.LastModified < #04-01-2024#");
}

TEST_F(QueryBuilderTest, TestQueryCountsTheRecordsOrShowsTheError) {
    struct Case {
        QString condition, message;
        MsgIcon icon;
    };
    const Case cases[] = {
        {"Item.Name = 'Bonnet'",
         "No errors detected in query. Query will return 2 records when executed.",
         MsgIcon::Information},
        {"Item.Name = 'O''Brien Flare'",
         "No errors detected in query. Query will return 1 records when executed.",
         MsgIcon::Information},
        {"Item.Name LIKE 'Z*'",
         "No errors detected in query, however query will return no records when executed. "
         "Consider clearing the query, revising the criteria and re-testing.",
         MsgIcon::Information},
        {"Item.Name = 'O'Brien'", "Error detected in query execution: ", MsgIcon::Warning},
    };
    for (const Case& c : cases) {
        builder->findChild<QPlainTextEdit*>("txtQuery")->setPlainText(c.condition);
        prompter.answer(MsgAnswer::OK);
        click(builder.get(), "cmdTest");
        EXPECT_TRUE(prompter.last().text.startsWith(c.message))
            << prompter.last().text.toStdString();
        EXPECT_EQ(prompter.last().icon, c.icon);
        EXPECT_EQ(prompter.last().caption, "Orlenta Tavrin");
    }
}

TEST_F(QueryBuilderTest, CancelEmptiesTheQueryAndTheFieldList) {
    chooseField("Item.Name");
    chooseOperator(6);
    value("B*");
    ModalDialogHelper::onNextShown<frmQueryBuilder>(
        [](frmQueryBuilder* d) { click(d, "cmdCancel"); });
    builder->SetIsHidden(false);
    builder->exec();
    EXPECT_TRUE(builder->IsHidden());
    EXPECT_EQ(builder->QueryStr(), "");
    EXPECT_EQ(query(), "");
    // Cancel also empties the field list, so fields have to be added again before the builder is
    // used next.
    EXPECT_EQ(builder->findChild<QListWidget*>("lstFields")->count(), 0);
}
