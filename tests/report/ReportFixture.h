/*
 * Gives report tests a temporary program folder, freshly created quote and configuration
 * databases, fixed sample data and helpers to render a template to a file or to text. SetUp sets
 * the clock and folder path first, then prepares the delivered templates, creates both databases,
 * fills the configuration row and adds the sample quote. Rendering goes through runToFile, which
 * copies the fixture's options and quoteLines into a ReportRun and lets bind point the template's
 * data tables at the two databases. lastLineId and lastError carry state between calls: line ids
 * keep rising across quotes, and a run's error is kept for textOf's failure message.
 */
#pragma once

#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "core/Clock.h"
#include "core/PrintSection.h"
#include "core/ProgramFolder.h"
#include "database/Database.h"
#include "database/TavrinSchema.h"
#include "report/ReportRun.h"
#include "report/ReportTemplates.h"
#include "shell/ConfigDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

// A program folder with the delivered templates, a quote database holding one client, vehicle,
// employee, two suppliers with catalogue items and quote 1 with a line in every section and
// view, and a configuration with the workshop's details and GST 10 %.
class ReportTest : public testing::Test {
protected:
    void SetUp() override {
        // A fixed clock makes anything printed from the current time the same on every run;
        // TearDown resets it.
        Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        ProgramFolder::setPath(folder.path());
        QString error;
        // A fatal assertion here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(ProgramFolder::prepare(ReportTemplates::DeliveredFiles(), &error))
            << error.toStdString();
        quotePath = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
        configPath = folder.filePath(QStringLiteral("CONFIG.MDB"));
        // The quote database is created with the delivered schema and then opened. The
        // configuration database is created and given its Config table by UpdateConfigTable.
        ASSERT_TRUE(CreateDeliveredTavrinDatabase(quotePath, &error)) << error.toStdString();
        db = Database::Open(quotePath);
        config = Database::Create(configPath);
        ASSERT_TRUE(UpdateConfigTable(config));
        // The UPDATE has no WHERE clause, so every Config row gets these values. GST is written as
        // a literal 10 while the text fields are bound.
        config.Execute(
            QStringLiteral("UPDATE Config SET Organisation = ?, Address = ?, City = ?, "
                           "PostCode = ?, PhoneNumber = ?, FaxNumber = ?, ABN = ?, GST = 10, "
                           "QuoteHeader = ?, QuoteFooter = ?, InvoiceText = ?, "
                           "PaymentThankyouText = ?"),
            {QStringLiteral("Smith Panels & Paint"), QStringLiteral("12 Forge Road"),
             QStringLiteral("Osborne Park"), QStringLiteral("6017"), QStringLiteral("08 9444 1234"),
             QStringLiteral("08 9444 1235"), QStringLiteral("12 345 678 901"),
             QStringLiteral("Thank you for the opportunity to quote on the repair of your "
                            "vehicle."),
             QStringLiteral("All repairs carry our lifetime workmanship guarantee."),
             QStringLiteral("Payment is due within 14 days. EFT: BSB 016-000, account "
                            "1234 5678."),
             QStringLiteral("Thank you for your prompt payment. We hope to see you again.")});
        addMasterData(QStringLiteral("Citizen"));
        quoteId = addQuote();
        addStandardLines(quoteId);
    }

    void TearDown() override { Clock::reset(); }

    void addMasterData(const QString& clientLastName) {
        // The literal ClientID, VehicleTypeID and SupplierID values 1 and 2 match only when these
        // are the first rows in their tables, as in the fresh database SetUp creates.
        db.Execute(QStringLiteral("INSERT INTO VehicleType (Make, Model, [Year], Body) VALUES "
                                  "('Toyota', 'Corolla', '2015', 'Sedan')"));
        db.Execute(QStringLiteral("INSERT INTO Client (Title, ContactFirstName, ContactLastName, "
                                  "BillingAddress, City, PostalCode, PhoneNumber) VALUES ('Ms', "
                                  "'Jane', ?, '1 High Street', 'Perth', '6000', '0412 345 678')"),
                   {clientLastName});
        db.Execute(QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate, Colour, "
                                  "Chassis, Insurer) VALUES (1, 1, '1ABC234', 'Silver', "
                                  "'JTNBV58E30J012345', 'Insure Co, policy 55-1234')"));
        db.Execute(QStringLiteral("INSERT INTO Employee (FirstName, LastName, Initials) VALUES "
                                  "('Alan', 'Ames', 'AA')"));
        for (const char* name : {"Repco Osborne Park", "Toyota Genuine Parts"})
            db.Execute(QStringLiteral("INSERT INTO Supplier (Name, PhoneNumber) VALUES (?, "
                                      "'08 9333 0000')"),
                       {QString::fromLatin1(name)});
        db.Execute(QStringLiteral("INSERT INTO Item (Type, Name, SerialNumber, CostPerUnit, "
                                  "SupplierID) VALUES (0, 'Front Bumper Bar', '52119-02929', "
                                  "450, 2)"));
        db.Execute(QStringLiteral("INSERT INTO Item (Type, Name, SerialNumber, CostPerUnit, "
                                  "SupplierID) VALUES (0, 'Headlamp LH', 'HL-2291', 180, 1)"));
    }

    qint32 addQuote() {
        // The new quote refers to vehicle 1 and employee 1, with excess and discount given in
        // cents. randomQuote overwrites both afterwards.
        db.Execute(QStringLiteral("INSERT INTO Quote (VehicleID, EmployeeID, [Date], Revision, "
                                  "Status, AuthDate, InvoiceDate, PaidDate, LastModifiedDate, "
                                  "RequestedCompletionDate, RateClass, Assessor, ClaimNo, Excess, "
                                  "Discount) VALUES (1, 1, ?, 1, 3, ?, ?, ?, ?, ?, 'Standard', "
                                  "'P. Kerr', 'CL-7788', ?, ?)"),
                   {QDateTime(QDate(2026, 3, 2), QTime(10, 0)),
                    QDateTime(QDate(2026, 3, 4), QTime(9, 0)),
                    QDateTime(QDate(2026, 3, 11), QTime(16, 0)),
                    QDateTime(QDate(2026, 3, 13), QTime(11, 0)),
                    QDateTime(QDate(2026, 3, 13), QTime(11, 0)),
                    QDateTime(QDate(2026, 3, 10), QTime(0, 0)),
                    QVariant::fromValue(Currency::fromCents(20000)),
                    QVariant::fromValue(Currency::fromCents(5000))});
        // The highest QuoteID is taken as the id of the row just inserted.
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Max(QuoteID) FROM Quote"),
                                        RecordsetType::Snapshot);
        return rs.Fields(0).Value().toInt();
    }

    // A line with its print section numbered as the quote editor numbers it before output.
    void addLine(qint32 quote, int type, int view, const QString& name, double units,
                 qint64 chargeCents, double markup = 0, double freight = 0, int attrib = 0,
                 int rateType = -1, QVariant itemId = {}) {
        QuoteLine line;
        line.type = type;
        line.attrib = attrib;
        line.rateTypeId = rateType;
        // The section is chosen from the line's type, attribute and rate type against three
        // numbered section names. With no section the line is stored with number -1 and empty
        // text.
        const std::optional<PrintSection> section =
            PrintSection::forLine(line, {{1, QStringLiteral("Repair")},
                                         {2, QStringLiteral("Remove and Replace")},
                                         {3, QStringLiteral("Refinishing")}});
        // QuoteDetailID comes from lastLineId, which only increases within a fixture, so deleting
        // rows never lets an id repeat.
        db.Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Revision, "
                                  "Type, ItemID, Name, Units, AdjustedCharge, Markup, Freight, "
                                  "Attrib, RateTypeID, SectionPrintNumber, SectionPrintText) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {++lastLineId, quote, view, type, itemId, name, units,
                    QVariant::fromValue(Currency::fromCents(chargeCents)), markup, freight, attrib,
                    rateType, section ? section->number : -1, section ? section->text : QString()});
    }

    void addStandardLines(qint32 quote) {
        // Type 0 lines use attributes 0, 2, 3 and 4 and type 2 lines use rate types 1 to 3. The
        // last three lines go to views 1, 4 and 2, and the first two refer to catalogue items 1
        // and 2.
        addLine(quote, 0, 0, QStringLiteral("Front Bumper Bar"), 1, 45000, 0.25, 0.05, 0, -1, 1);
        addLine(quote, 0, 0, QStringLiteral("Headlamp LH"), 1, 18000, 0.2, 0, 2, -1, 2);
        addLine(quote, 0, 0, QStringLiteral("Bonnet"), 1, 30000, 0.15, 0, 3);
        addLine(quote, 0, 0, QStringLiteral("Radiator"), 1, 26000, 0.1, 0, 4);
        addLine(quote, 1, 0, QStringLiteral("Paint materials"), 1, 9500);
        addLine(quote, 2, 0, QStringLiteral("R&R front bumper"), 1.5, 5500, 0, 0, 0, 2);
        addLine(quote, 2, 0, QStringLiteral("Repair LH guard"), 3, 5500, 0, 0, 0, 1);
        addLine(quote, 2, 0, QStringLiteral("Refinish bonnet"), 4, 6000, 0, 0, 0, 3);
        addLine(quote, 1, 1, QStringLiteral("Wheel alignment (sublet)"), 1, 8000);
        addLine(quote, 2, 4, QStringLiteral("Refinish LH door"), 2, 6000, 0, 0, 0, 3);
        addLine(quote, 0, 2, QStringLiteral("Betterment on radiator"), 1, 5000);
    }

    // Runs a template to a file; the run's status.
    int runToFile(const QString& templateName, const QString& formula, int type,
                  const QString& path) {
        // The run takes the fixture's current options and quoteLines, so set those before calling.
        // LastError is saved in lastError before the status is returned.
        ReportRun run;
        run.ReportFileName = ProgramFolder::filePath(templateName);
        run.SelectionFormula = formula;
        run.PrintFileType = type;
        run.PrintFileName = path;
        run.Options = options;
        run.QuoteLines = quoteLines;
        bind(run, templateName);
        run.WriteFile();
        lastError = run.LastError();
        return run.Status();
    }

    void bind(ReportRun& run, const QString& templateName);

    QString textOf(const QString& templateName, const QString& formula) {
        const QString path = folder.filePath(QStringLiteral("out.txt"));
        // Removing the old output first keeps a failed run from leaving earlier text behind to be
        // read.
        QFile::remove(path);
        // EXPECT rather than ASSERT, so a failed run is reported with lastError and the caller
        // still gets whatever the file holds.
        EXPECT_EQ(ReportRun::Completed, runToFile(templateName, formula, 2, path))
            << lastError.toStdString();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // TAVRIN_REPORT_SAMPLES=<folder> keeps a copy of the rendered file there, for looking at.
    static void keepSample(const QString& path, const QString& suffix = QString()) {
        // Without the variable nothing is copied.
        const QString samples = qEnvironmentVariable("TAVRIN_REPORT_SAMPLES");
        if (samples.isEmpty())
            return;
        const QString name =
            QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        // The copy is named after the current test, the suffix and the rendered file's extension.
        // Any existing copy is removed first because QFile::copy does not overwrite.
        const QString target = samples + QLatin1Char('/') + name + suffix + QLatin1Char('.') +
                               QFileInfo(path).suffix();
        QFile::remove(target);
        QFile::copy(path, target);
    }

public:
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        // Waits at most 30 seconds and returns whatever standard output was read; the exit code
        // and standard error are not examined.
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

protected:
    TestProgramFolder folder;
    RecordingErrorReporter reporter;
    // Lines handed to each run (ReportRun::QuoteLines).
    QHash<qint32, QList<QuoteLine>> quoteLines;
    QString quotePath, configPath;
    Database db, config;
    qint32 quoteId = 0;
    int lastLineId = 0;
    QString lastError;
    QVariantMap options; // the print options of the next runs
};

#include "report/StandardDataFiles.h"

inline void ReportTest::bind(ReportRun& run, const QString& templateName) {
    // Every slot from FirstTable to LastTable, both inclusive, of each range that
    // StandardDataFiles gives for the template is pointed at that range's database.
    for (const DataFileRange& range : StandardDataFiles(templateName, quotePath, configPath))
        for (int slot = range.FirstTable; slot <= range.LastTable; ++slot)
            run.SetDataFile(slot, range.DatabasePath);
}
