/*
 * Fixture shared by the quote editor tests. SetUp fixes the clock, builds a fresh delivered quote
 * database and a configuration database in a temporary program folder, adds reference rows and
 * opens the editor frame on them; TearDown deletes the frame. The helpers read and set Quote and
 * Config fields, write quotes and lines straight into the tables, start a new quote in the editor
 * with its choices made, and count recorded internal reports. Helpers and editor work through the
 * one Session, so db() is the same database the editor reads and writes.
 */
#pragma once

#include "FindControl.h"
#include "RecordingErrorReporter.h"
#include "ScriptedPrompter.h"
#include "TestProgramFolder.h"
#include "database/Database.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/frmQuote.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "ui/RecordsetModel.h"

#include "core/Clock.h"
#include "database/TavrinSchema.h"
#include "shell/ConfigDatabase.h"
#include "ui/Session.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

// A program folder with the delivered quote database holding two clients, three vehicles (the
// third one's owner is gone), two employees and one rate class, a configuration with GST 10 %,
// and an open editor frame.
class QuoteEditorTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Dereferences the database opened in SetUp; it is empty before SetUp runs.
    Database& db() { return *app.TavrinDB; }
    Database& config() { return *app.ConfigDB; }
    QVariant quoteField(qint32 quoteId, const QString& field);
    QVariant configField(const QString& field);
    void setConfigField(const QString& field, const QVariant& value);
    // Inserts a quote straight into the database and gives its number.
    qint32 insertQuote(int status, int revision);
    void insertLine(qint32 quoteId, int type, int view, qint64 chargeCents, double units,
                    const QString& name = QStringLiteral("Line"));
    // The editor's new quote with the first vehicle, employee and rate class chosen.
    frmQuote* newQuoteWithVehicle(int vehicleRow = 0);
    // Counts only Internal reports with that code, so other kinds of report and other codes do not
    // count.
    int internalReports(long code) const;
    // The window's "Assessment of Work" grid and the lines it shows.
    static QTableView* gridOf(const frmQuote* quote) {
        return Control<QTableView>(quote, QStringLiteral("dbgQuoteDetails"));
    }
    static RecordsetModel* linesOf(const frmQuote* quote) {
        return qobject_cast<RecordsetModel*>(gridOf(quote)->model());
    }

public:
    // Presses the first visible button whose text matches exactly. If none matches it records a
    // non-fatal failure, so the test goes on.
    static void clickButtonOf(QWidget* window, const QString& text);

protected:
    // Declared first, so it is destroyed last, after the Session and the databases it holds are
    // closed.
    TestProgramFolder folder;
    RecordingErrorReporter reporter;
    // The open databases the editor works on, as the shell hands them over.
    Session app;
    // Opens the frame of the status lists on the same session.
    QuoteEditorHost editors{app};
    // Becomes null if the frame is deleted elsewhere, so TearDown deletes it only while it still
    // exists.
    QPointer<mdiQuoteEd> editor;
};

inline void QuoteEditorTest::SetUp() {
    // A fixed time makes dates written from Clock::now, such as insertQuote's dates three days
    // earlier, the same on every run.
    Clock::setNow(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    QString error;
    const QString path = folder.filePath(QStringLiteral("TAVRIN2.MDB"));
    // A failed ASSERT here returns from SetUp before the editor is made. TearDown copes with that
    // through its null check on editor.
    ASSERT_TRUE(CreateDeliveredTavrinDatabase(path, &error)) << error.toStdString();
    app.TavrinDB = std::make_shared<Database>(Database::Open(path));
    app.TavrinDBName = path;
    app.ConfigDB =
        std::make_shared<Database>(Database::Create(folder.filePath(QStringLiteral("CONFIG.MDB"))));
    ASSERT_TRUE(UpdateConfigTable(config()));
    config().Execute(
        QStringLiteral("UPDATE Config SET GST = 10, InvoiceText = ?, Organisation = ?, "
                       "DisplayRecordsReturned = False"),
        {QStringLiteral("Payment within 14 days"), QStringLiteral("Smith Panels")});

    Database& d = db();
    const QVariant null;
    for (const QVariantList& v : QList<QVariantList>{{"Toyota", "Corolla", "2015", "Sedan"},
                                                     {"Ford", "Falcon", "2010", "Wagon"}})
        d.Execute(QStringLiteral("INSERT INTO VehicleType (Make, Model, [Year], Body) VALUES "
                                 "(?, ?, ?, ?)"),
                  v);
    for (const QVariantList& v : QList<QVariantList>{
             {"Ms", "Jane", "Citizen", "1 High St", "Perth", "6000", "9312 3456", "0412 345 678"},
             {null, "Bob", "Builder", null, null, null, null, null}})
        d.Execute(QStringLiteral("INSERT INTO Client (Title, ContactFirstName, ContactLastName, "
                                 "BillingAddress, City, PostalCode, PhoneNumber, FaxNumber) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  v);
    for (const QVariantList& v :
         QList<QVariantList>{{1, 1, "ABC123", "Red", "JT123", "Policy 55 with Insure Co"},
                             {2, 2, "XYZ789", "Blue", "FF999", null},
                             {77, 2, "ZZZ000", "White", "GONE1", null}})
        d.Execute(QStringLiteral("INSERT INTO Vehicle (ClientID, VehicleTypeID, Plate, Colour, "
                                 "Chassis, Insurer) VALUES (?, ?, ?, ?, ?, ?)"),
                  v);
    for (const QVariantList& v :
         QList<QVariantList>{{"Alan", "Ames", "AA"}, {"Beth", "Bell", "BB"}})
        d.Execute(QStringLiteral("INSERT INTO Employee (FirstName, LastName, Initials) VALUES "
                                 "(?, ?, ?)"),
                  v);
    // Two rate subclasses of class "Standard", tied to rate types 1 and 3.
    for (const QVariantList& v : QList<QVariantList>{{"Panel", 55, 1}, {"Paint", 60, 3}})
        d.Execute(QStringLiteral("INSERT INTO Rate (Class, SubClass, Rate, Type, RateTypeID) "
                                 "VALUES ('Standard', ?, ?, 2, ?)"),
                  v);

    editor = new mdiQuoteEd(app);
    // The frame must load before the tests use its menus and quote windows.
    ASSERT_TRUE(editor->MDIForm_Load());
    editor->show();
}

inline void QuoteEditorTest::TearDown() {
    if (editor) {
        // Set before the delete, so the frame is torn down as at program shutdown.
        app.IsShuttingDown = true;
        delete editor.data();
    }
    // Runs deferred deletions and other queued events before the clock is reset for the next test.
    QApplication::processEvents();
    Clock::reset();
}

inline QVariant QuoteEditorTest::quoteField(qint32 quoteId, const QString& field) {
    Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM Quote WHERE QuoteID = ?"),
                                      RecordsetType::Snapshot, {quoteId});
    // Gives a null QVariant when no quote has that number, so reading a deleted quote does not
    // fail.
    return rs.IsEOF() ? QVariant() : rs.Fields(field).Value();
}

inline QVariant QuoteEditorTest::configField(const QString& field) {
    // Reads the first row of Config; setConfigField edits that same row.
    Recordset rs = config().OpenRecordset(QStringLiteral("Config"), RecordsetType::Snapshot);
    return rs.Fields(field).Value();
}

inline void QuoteEditorTest::setConfigField(const QString& field, const QVariant& value) {
    Recordset rs = config().OpenRecordset(QStringLiteral("Config"), RecordsetType::Table);
    rs.Edit();
    rs.Fields(field).SetValue(value);
    rs.Update();
}

inline qint32 QuoteEditorTest::insertQuote(int status, int revision) {
    Recordset rs = db().OpenRecordset(QStringLiteral("Quote"), RecordsetType::Table);
    rs.AddNew();
    rs.Fields(QStringLiteral("Status")).SetValue(status);
    rs.Fields(QStringLiteral("Revision")).SetValue(revision);
    // Every inserted quote belongs to the first vehicle, so any number of quotes can be made
    // without more setup.
    rs.Fields(QStringLiteral("VehicleID")).SetValue(1);
    rs.Fields(QStringLiteral("Date")).SetValue(Clock::now().addDays(-3));
    rs.Fields(QStringLiteral("LastModifiedDate")).SetValue(Clock::now().addDays(-3));
    rs.Update();
    // Moves to the row just added so its ID, given by the database, can be read back.
    rs.SetBookmark(rs.LastModified());
    return rs.Fields(QStringLiteral("QuoteID")).Value().toInt();
}

inline void QuoteEditorTest::insertLine(qint32 quoteId, int type, int view, qint64 chargeCents,
                                        double units, const QString& name) {
    Recordset max = db().OpenRecordset(QStringLiteral("SELECT Max(QuoteDetailID) AS M FROM "
                                                      "QuoteDetail"),
                                       RecordsetType::Snapshot);
    const int id = max.Fields(0).IsNull() ? 1 : max.Fields(0).Value().toInt() + 1;
    db().Execute(QStringLiteral("INSERT INTO QuoteDetail (QuoteDetailID, QuoteID, Type, Revision, "
                                "Name, Units, AdjustedCharge, Markup, Freight) VALUES (?, ?, ?, ?, "
                                "?, ?, ?, 0, 0)"),
                 {id, quoteId, type, view, name, units,
                  QVariant::fromValue(Currency::fromCents(chargeCents))});
}

inline frmQuote* QuoteEditorTest::newQuoteWithVehicle(int vehicleRow) {
    editor->NewQuote();
    frmQuote* quote = editor->ActiveQuote();
    // Returns null when NewQuote opened no active quote, so callers assert on the result.
    if (!quote)
        return nullptr;
    Control<QComboBox>(quote, QStringLiteral("dbcVehicle"))->setCurrentIndex(vehicleRow);
    // Setting the combo box index does not run the editor's click handlers, so they are called
    // directly. Vehicle then employee then rate class is the order the editor reads the choices.
    quote->dbcVehicle_Click();
    Control<QComboBox>(quote, QStringLiteral("dblEmployee"))->setCurrentIndex(0);
    Control<QComboBox>(quote, QStringLiteral("dbcRateClass"))->setCurrentIndex(0);
    quote->dbcRateClass_Click();
    return quote;
}

inline int QuoteEditorTest::internalReports(long code) const {
    int n = 0;
    for (const auto& r : reporter.reports())
        if (r.kind == RecordingErrorReporter::Kind::Internal && r.code == code)
            ++n;
    return n;
}

inline void QuoteEditorTest::clickButtonOf(QWidget* window, const QString& text) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible()) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}
