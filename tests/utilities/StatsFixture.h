/*
 * Builds a fresh quote database in a temporary folder for each statistics test and fills it with
 * the seven quotes tabled below, their detail lines and their payments. SetUp adds the quotes in
 * date order through addQuote, which numbers them 1 to 7, and addPayment attaches each payment to
 * the quote added just before it, so the two calls must stay interleaved as they are. summaryRows
 * lets tests read how many rows the report's summary table holds, and TearDown closes the database
 * before the folder goes.
 */
#pragma once

#include "core/Currency.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A delivered quote database with hand-counted quotes around March 2024 (no GST):
//   dated                status  lines (view: charge x units x (1 + markup + freight))
//   2024-02-29 23:59:59  paid    estimate 1000.00, paid that day       no payments recorded
//   2024-03-01 00:00     quoted
//   2024-03-10 14:30     auth.
//   2024-03-15 09:00     inv.    estimate 999.00                       part payment 300.00 on
//                                                                      16-3
//   2024-03-20 10:00     paid    estimate 100.00 x 2 x 1.30 = 260.00, estimate 33.33,
//                                sublet 50.00, adjustment 20.00, supplementary 500.00
//                                (owed 823.33)                         owner 323.33 on 25-3,
//                                                                      insurer 500.00 on 2-4
//   2024-03-31 18:45     paid    estimate 10.01 x 3 = 30.03, sublet 100.00, paid 19:00 that
//                                day                                   no payments recorded
//   2024-04-01 00:00     paid    estimate 7.00, paid that day          no payments recorded
// March: 5 quotes, 1 authorised, 1 invoiced, 2 paid; cash received 300.00 + 323.33 + 130.03 =
// 753.36.
class StatsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString error;
        const QString path = dir.filePath(QStringLiteral("TAVRIN2.MDB"));
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
        db = Database::Open(path);
        // The same moment is used as both the quote date and the paid date, one second before
        // March begins.
        const QDateTime leapDay(QDate(2024, 2, 29), QTime(23, 59, 59));
        addQuote(leapDay, 3, {{0, 100000, 1, 0, 0}}, leapDay);
        addQuote(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 0, {});
        addQuote(QDateTime(QDate(2024, 3, 10), QTime(14, 30)), 1, {});
        addQuote(QDateTime(QDate(2024, 3, 15), QTime(9, 0)), 2, {{0, 99900, 1, 0, 0}});
        // Belongs to quote 4, the invoiced one, because it follows that quote's addQuote call.
        addPayment(QDate(2024, 3, 16), 30000);
        // Quote 5 is paid on 2 April although dated in March, so its paid date falls outside the
        // March bounds.
        addQuote(QDateTime(QDate(2024, 3, 20), QTime(10, 0)), 3,
                 {{0, 10000, 2, 0.25f, 0.05f},
                  {0, 3333, 1, 0, 0},
                  {1, 5000, 1, 0, 0},
                  {2, 2000, 1, 0, 0},
                  {4, 50000, 1, 0, 0}},
                 QDateTime(QDate(2024, 4, 2), QTime(11, 0)));
        // Both payments go to quote 5; the second is dated in April, so it counts toward April and
        // not March.
        addPayment(QDate(2024, 3, 25), 32333);
        addPayment(QDate(2024, 4, 2), 50000);
        // This is QuoteID 6, the quote the report tests update and pay by that number.
        addQuote(QDateTime(QDate(2024, 3, 31), QTime(18, 45)), 3,
                 {{0, 1001, 3, 0, 0}, {1, 10000, 1, 0, 0}},
                 QDateTime(QDate(2024, 3, 31), QTime(19, 0)));
        // Midnight on 1 April is the first moment after March, so this quote is counted only for
        // April.
        addQuote(QDateTime(QDate(2024, 4, 1), QTime(0, 0)), 3, {{0, 700, 1, 0, 0}},
                 QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    }
    void TearDown() override { db.Close(); }

    // One detail row: view is written to the Revision column, chargeCents becomes AdjustedCharge
    // through Currency::fromCents, and markup and freight are fractions, so 0.25 adds a quarter of
    // the charge.
    struct Line {
        int view;
        qint64 chargeCents;
        float units;
        float markup;
        float freight;
    };

    // An invalid paid time stores PaidDate as NULL, which marks the quote as not yet paid; an
    // empty line list adds a quote with no detail rows.
    void addQuote(const QDateTime& date, int status, const QList<Line>& lines,
                  const QDateTime& paid = {}) {
        db.Execute(QStringLiteral("INSERT INTO Quote (QuoteID, Status, Revision, VehicleID, "
                                  "[Date], PaidDate) VALUES (?, ?, 0, 1, ?, ?)"),
                   {++quoteId, status, date, paid.isValid() ? QVariant(paid) : QVariant()});
        for (const Line& line : lines)
            db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, "
                                      "Revision, Name, Units, AdjustedCharge, Markup, Freight) "
                                      "VALUES (?, ?, 0, ?, 'Line', ?, ?, ?, ?)"),
                       {++lineId, quoteId, line.view, line.units,
                        QVariant::fromValue(Currency::fromCents(line.chargeCents)), line.markup,
                        line.freight});
    }

    // A payment for the last quote added.
    void addPayment(const QDate& date, qint64 cents) {
        db.Execute(QStringLiteral("INSERT INTO Payment (QuoteID, Amount, PaymentDate) VALUES (?, "
                                  "?, ?)"),
                   {quoteId, QVariant::fromValue(Currency::fromCents(cents)),
                    QDateTime(date, QTime(0, 0))});
    }

    int summaryRows() {
        return int(db.OpenRecordset(QStringLiteral("StatsSummaryTable"), RecordsetType::Snapshot)
                       .RecordCount());
    }

    QTemporaryDir dir;
    Database db;
    // Both counters are pre-incremented before use, so the first quote and the first line get ID
    // 1.
    int quoteId = 0;
    int lineId = 0;
};
