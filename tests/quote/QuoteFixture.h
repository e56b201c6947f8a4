/*
 * Shared fixture for the quote tests: it fixes the clock, creates the delivered quote database and
 * a separate configuration database, and builds a QuoteDocument wired to a session prompt list and
 * a scripted revision question. Helpers insert quotes directly into the file, build part and
 * labour lines, add lines the way the user would, and snapshot both quote tables so a test can
 * show that a failed operation changed nothing. TearDown resets the clock so the fixed time does
 * not reach other tests.
 */
#pragma once

#include "TestProgramFolder.h"
#include "core/Clock.h"
#include "core/QuoteCodes.h"
#include "core/RevisionPromptList.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "quote/QuoteDocument.h"
#include "quote/RevisionQuestion.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Answers the revision question from a queue (Cancelled when it runs dry) and keeps each text.
class QueuedRevisionAnswers : public RevisionQuestion {
public:
    // Answers are taken front first; asked keeps every question text in the order asked.
    QList<Answer> answers;
    QStringList asked;
    Answer askToIncrementRevision(const QString& text) override {
        asked.append(text);
        return answers.isEmpty() ? Answer::Cancelled : answers.takeFirst();
    }
};

// The delivered quote database with two rate types, a configuration with GST 10 % and an
// invoice text, and a document on them; no window anywhere.
class QuoteDocumentTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed time, so dates stamped now compare equal to Clock::now() in the tests.
        Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        QString error;
        ASSERT_TRUE(
            CreateDeliveredTavrinDatabase(folder.filePath(QStringLiteral("TAVRIN2.MDB")), &error))
            << error.toStdString();
        db = Database::Open(folder.filePath(QStringLiteral("TAVRIN2.MDB")));
        // The configuration holds a single row: GST 10, the invoice text new quotes copy, and
        // Quote1 to Quote4 set to 0.
        config = Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB")));
        TableDef table = config.CreateTableDef(QStringLiteral("Config"));
        table.AppendField(TableDef::CreateField(QStringLiteral("GST"), FieldType::Single));
        table.AppendField(
            TableDef::CreateField(QStringLiteral("InvoiceText"), FieldType::Text, 255));
        for (const char* name : {"Quote1", "Quote2", "Quote3", "Quote4"})
            table.AppendField(TableDef::CreateField(QString::fromLatin1(name), FieldType::Long));
        config.AppendTableDef(table);
        config.Execute(QStringLiteral("INSERT INTO Config (GST, InvoiceText, Quote1, Quote2, "
                                      "Quote3, Quote4) VALUES (10, 'Payment within 14 days', 0, "
                                      "0, 0, 0)"));
        // The document keeps pointers to prompts and question; they are declared before document
        // and so are destroyed after it.
        document = std::make_unique<QuoteDocument>(db, &config);
        document->setRevisionPrompts(&prompts);
        document->setRevisionQuestion(&question);
    }
    void TearDown() override { Clock::reset(); }

    // A quote inserted straight into the file, three days old.
    qint32 insertQuote(int status, int revision) {
        // Three days old, so any write that stamps the quote now shows in its dates.
        db.Execute(QStringLiteral("INSERT INTO Quote (Status, Revision, [Date], LastModifiedDate) "
                                  "VALUES (?, ?, ?, ?)"),
                   {status, revision, Clock::now().addDays(-3), Clock::now().addDays(-3)});
        // The new quote's id is read back as the highest QuoteID in the table.
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Max(QuoteID) FROM Quote"),
                                        RecordsetType::Snapshot);
        return rs.Fields(0).Value().toInt();
    }
    // The price goes in adjustedCharge as cents, and the view number in revision.
    static QuoteLine part(const QString& name, qint64 cents, float units, int view = 0) {
        QuoteLine line;
        line.name = name;
        line.adjustedCharge = Currency::fromCents(cents);
        line.units = units;
        line.type = ItemType::Part;
        line.revision = view;
        return line;
    }
    // Hours go in units, and rate type 1 is used unless the test sets another.
    static QuoteLine labour(const QString& name, qint64 cents, float hours, int view = 0) {
        QuoteLine line = part(name, cents, hours, view);
        line.type = ItemType::Labour;
        line.rateTypeId = 1;
        return line;
    }
    // The rate types' names as a user sees them now.
    QHash<qint32, QString> rateTypeNames() {
        QHash<qint32, QString> names;
        for (RowReader rows = db.ReadRows(QStringLiteral("SELECT RateTypeID, Name FROM RateType"));
             rows.next();)
            names.insert(qint32(rows.integer(0)), rows.text(1));
        return names;
    }
    // Adds the line as the user picked it: labour under its type's name as it is now.
    QuoteDocument::LineWrite add(const QuoteLine& line) {
        // Always a new line (true); labour carries the current name of its rate type, or an empty
        // string when that type has no row.
        const bool labour = IsLabourItemType(line.type);
        return document->WriteLine(
            line, labour ? QuoteDocument::LineKind::Labour : QuoteDocument::LineKind::Part, true,
            labour ? rateTypeNames().value(line.rateTypeId) : QString());
    }
    // Every row of both tables as text: what "the quote as it was" means in the tests.
    QStringList fileState() {
        // Quote rows first, then QuoteDetail rows, each row as its values joined by '|'; equal
        // snapshots mean nothing in either table changed.
        QStringList rows;
        for (const char* table : {"Quote", "QuoteDetail"}) {
            for (Recordset rs =
                     db.OpenRecordset(QString::fromLatin1(table), RecordsetType::Snapshot);
                 !rs.IsEOF(); rs.MoveNext()) {
                QStringList values;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    values.append(rs.Fields(i).Value().toString());
                rows.append(values.join(QLatin1Char('|')));
            }
        }
        return rows;
    }
    QVariant quoteField(qint32 id, const QString& field) {
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                        RecordsetType::Snapshot, {id});
        // A missing quote gives a null QVariant, not a throw.
        return rs.IsEOF() ? QVariant() : rs.Fields(field).Value();
    }

    // The folder holds both database files and any copies a test makes.
    TestProgramFolder folder;
    Database db;
    Database config;
    RevisionPromptList prompts;
    QueuedRevisionAnswers question;
    std::unique_ptr<QuoteDocument> document;
};
