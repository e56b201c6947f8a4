#include "BrowserFixture.h"
#include "browser/BrowseListModel.h"
#include "browser/BrowseTabs.h"
#include "browser/RecordNavigator.h"
#include "core/Currency.h"
#include "core/RegionalRules.h"
#include "database/Transaction.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <algorithm>

namespace {

using BrowseList = BrowserFixture;

QStringList column(const BrowseListModel& model, int col) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, col).data().toString());
    return texts;
}

// The rows of a list are the records in the order the browser's arrows walk them, however many
// pages they take; each row's key leads back to it.
TEST_F(BrowseList, ListsEveryRecordInTheArrowsOrderAPageAtATime) {
    // More than are read at once, over several pages.
    const int clients = BrowseListModel::kFirstKeys + BrowseListModel::kPageRows / 2;
    QList<int> order;
    for (int i = 0; i < clients; ++i)
        order.append(i);
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    {
        Transaction t = db().BeginTransaction();
        // Pairs share a last name, so the first name and then the key break the ties; one has
        // no last name at all and comes first.
        for (int i : order)
            addClient(QStringLiteral("Name%1").arg(i / 2, 3, 10, QLatin1Char('0')),
                      i % 2 ? QStringLiteral("Bea") : QString());
        db().Execute("UPDATE Client SET ContactLastName = Null WHERE ContactLastName = ?",
                     {QStringLiteral("Name060")});
        t.Commit();
    }
    RecordNavigator navigator(db());
    // A record beyond the first keys is found.
    {
        BrowseListModel model(db(), BrowseTabs::Client);
        model.reload();
        EXPECT_EQ(model.rowCount(), clients);
        EXPECT_EQ(model.rowOf(navigator.Last(BrowseTabs::Client)), clients - 1);
    }
    // A record added by someone else before the rest is read: the list asks to be read again.
    {
        BrowseListModel model(db(), BrowseTabs::Client);
        model.reload();
        const qint32 added = addClient(QStringLiteral("Zephyr"));
        QSignalSpy outOfDate(&model, &BrowseListModel::outOfDate);
        EXPECT_EQ(model.rowOf(added), -1);
        ASSERT_TRUE(outOfDate.wait(1000));
        model.reload();
        EXPECT_EQ(model.rowOf(added), clients);
        db().Execute("DELETE FROM Client WHERE ClientID = ?", {added});
    }

    BrowseListModel model(db(), BrowseTabs::Client);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reload();
    ASSERT_EQ(model.rowCount(), clients);
    EXPECT_TRUE(model.isNavigationOrder());

    QVariant key = navigator.First(BrowseTabs::Client);
    for (int row = 0; row < clients; ++row) {
        ASSERT_EQ(model.keyAt(row), key) << row;
        ASSERT_EQ(model.rowOf(key), row);
        key = navigator.Next(BrowseTabs::Client, key);
    }
    EXPECT_TRUE(key.isNull());
    EXPECT_EQ(model.index(0, 0).data().toString(), "");
    EXPECT_EQ(model.index(2, 0).data().toString(), "Name000");
    EXPECT_EQ(model.index(2, 1).data().toString(), "");
    EXPECT_EQ(model.index(3, 1).data().toString(), "Bea");
    // A row on the last page, read after the first ones.
    const QString lastName =
        QStringLiteral("Name%1").arg((clients - 1) / 2, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(model.index(clients - 1, 0).data().toString(), lastName);
    EXPECT_TRUE(model.keyAt(clients).isNull());
    EXPECT_EQ(model.rowOf(QVariant()), -1);
    EXPECT_EQ(model.rowOf(999999), -1);

    // A reload shows what was written since.
    db().Execute("UPDATE Client SET ContactLastName = 'Aaron' WHERE ClientID = ?",
                 {model.keyAt(clients - 1)});
    EXPECT_EQ(model.index(clients - 1, 0).data().toString(), lastName);
    model.reload();
    EXPECT_EQ(model.index(0, 0).data().toString(), "");
    EXPECT_EQ(model.index(2, 0).data().toString(), "Aaron");
}

// Any column sorts, both ways, a related table's names too; equal values keep the key's order.
TEST_F(BrowseList, SortsByAnyColumnARelatedOneToo) {
    const qint32 zed = addClient("Zed", "Ann");
    const qint32 abel = addClient("Abel", "Tom");
    const qint32 holden = addVehicleType("Holden", "Barina", "2004", "Hatch");
    const qint32 audi = addVehicleType("Audi", "A4", "2019", "Sedan");
    const qint32 first = addVehicle(zed, "AAA 111", holden);
    const qint32 second = addVehicle(abel, "CCC 333", audi);
    const qint32 third = addVehicle(abel, "BBB 222");
    BrowseListModel model(db(), BrowseTabs::Vehicle);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reload();
    EXPECT_EQ(column(model, 0), QStringList({"AAA 111", "BBB 222", "CCC 333"}));
    EXPECT_EQ(column(model, 1), QStringList({"Zed, Ann", "Abel, Tom", "Abel, Tom"}));
    EXPECT_EQ(column(model, 2), QStringList({"Holden Barina", "", "Audi A4"}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Owner");

    const struct {
        int column;
        Qt::SortOrder order;
        QList<qint32> keys;
    } cases[] = {
        {1, Qt::AscendingOrder, {second, third, first}},
        {1, Qt::DescendingOrder, {first, third, second}},
        {2, Qt::AscendingOrder, {third, second, first}},
        {0, Qt::DescendingOrder, {second, third, first}},
    };
    // A view's current row follows its record.
    const QPersistentModelIndex current = model.index(model.rowOf(first), 0);
    for (const auto& c : cases) {
        model.sort(c.column, c.order);
        QList<qint32> keys;
        for (int row = 0; row < model.rowCount(); ++row)
            keys.append(model.keyAt(row).toInt());
        EXPECT_EQ(keys, c.keys) << c.column << " " << int(c.order);
        EXPECT_FALSE(model.isNavigationOrder());
        EXPECT_EQ(model.keyAt(current.row()).toInt(), first);
    }
    model.sort(0, Qt::AscendingOrder);
    EXPECT_TRUE(model.isNavigationOrder());
}

// The filter keeps the records any column of which contains the text, whatever its case; the
// characters the dialect's LIKE reads as wildcards stand for themselves.
TEST_F(BrowseList, TheFilterMatchesAnyColumnAndTakesWildcardsLiterally) {
    const qint32 smith = addClient("Smith", "John");
    db().Execute("UPDATE Client SET PhoneNumber = '0412 345 678' WHERE ClientID = ?", {smith});
    const qint32 star = addClient("Star*", "Ann");
    const qint32 brackets = addClient("Jones [2]");
    addClient("Brown");
    const qint32 abc = addVehicle(smith, "ABC 123");
    addVehicle(star, "XYZ 789");

    BrowseListModel clients(db(), BrowseTabs::Client);
    QAbstractItemModelTester tester(&clients,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    clients.reload();
    const struct {
        const char* filter;
        QList<qint32> keys;
    } cases[] = {
        {"SMI", {smith}},    {"345 6", {smith}},   {"*", {star}},
        {"[2]", {brackets}}, {"  jOhN ", {smith}}, {"nobody", {}},
    };
    for (const auto& c : cases) {
        clients.setFilter(QString::fromLatin1(c.filter));
        QList<qint32> keys;
        for (int row = 0; row < clients.rowCount(); ++row)
            keys.append(clients.keyAt(row).toInt());
        EXPECT_EQ(keys, c.keys) << c.filter;
        EXPECT_FALSE(clients.isNavigationOrder());
    }
    clients.setFilter(QString());
    EXPECT_EQ(clients.rowCount(), 4);
    EXPECT_TRUE(clients.isNavigationOrder());

    // A vehicle is found by its owner's name.
    BrowseListModel vehicles(db(), BrowseTabs::Vehicle);
    vehicles.setFilter(QStringLiteral("smith"));
    ASSERT_EQ(vehicles.rowCount(), 1);
    EXPECT_EQ(vehicles.keyAt(0).toInt(), abc);
}

// Amounts are shown as currency, right-aligned.
TEST_F(BrowseList, RatesShowTheirAmountAsCurrency) {
    db().Execute("DELETE FROM Rate");
    insert(QStringLiteral("Rate"), {"Class", "SubClass", "Rate", "Type"},
           {"Zurich", "Paint", QVariant::fromValue(Currency::fromCents(8550)), 2});
    BrowseListModel rates(db(), BrowseTabs::Rate);
    rates.reload();
    ASSERT_EQ(rates.rowCount(), 1);
    EXPECT_EQ(column(rates, 2), QStringList({FormatCurrency(Currency::fromCents(8550))}));
    EXPECT_EQ(rates.index(0, 2).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
}

} // namespace
