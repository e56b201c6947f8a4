/*
 * Lets the user page through and search the quotes whose status lies between two bounds, and
 * returns one QuoteID. SetInterfaceData builds a QuoteRangeList over the status range, counts it
 * and moves to its first quote. From then on m_current holds the current quote's key and m_list
 * that quote's row; MoveTo sets both together, and Reposition copies the row into the read-only
 * boxes. Navigation and every find only choose a new key and then call Reposition. Client, vehicle
 * and date searches pass the matching fields to a query builder made on first use, keep its
 * condition in m_condition and enable Find Prev/Next, which search onward from the current key.
 */
#include "quoteeditor/frmFindQuote.h"

#include "catalogue/frmQueryBuilder.h"
#include "core/RegionalRules.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "shell/frmGenSetting.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("frmEditQuote");

// Whether the configuration asks for the count of quotes listed.
bool DisplayRecordsReturned(const Session& session) {
    // With no configuration database, or any failure reading the flag, the count is not shown.
    if (!session.ConfigDB)
        return false;
    try {
        return ConfigStore(*session.ConfigDB).Flag(QStringLiteral("DisplayRecordsReturned"));
    } catch (const RuntimeError&) {
        return false;
    }
}

// Shows the count with a "Do not display this dialog again" box that turns it off.
void ShowRecordsReturned(Session& session, const QString& text) {
    try {
        frmGenSetting dialog(QApplication::activeWindow());
        dialog.SetupMainCaption(text + QLatin1Char('.'));
        dialog.SetupCheckBox(QStringLiteral("Do not display this dialog again"), true, 0);
        dialog.SetupCommandButton(0, QString(), false, false, false);
        dialog.SetupCommandButton(1, QStringLiteral("&OK"), true, true, true);
        dialog.exec();
        // The flag is saved as the inverse of the box, so a ticked box turns the count off for
        // later searches; a cancelled dialog saves nothing.
        if (!dialog.GetCancelledState() && session.ConfigDB)
            ConfigStore(*session.ConfigDB)
                .Save(QStringLiteral("DisplayRecordsReturned"), !dialog.GetCheckBoxValue());
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(QStringLiteral("modTavrinProcs"), err,
                               QStringLiteral("ShowRecordsReturned:ErrorHandler"));
    }
}

QLineEdit* ReadOnly(const QString& name, const QString& tip) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setToolTip(tip);
    return box;
}

QPushButton* Button(const QString& name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Auto-default is off so that Enter does not go to whichever button has focus; cmdOpen alone
    // is made the default.
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmFindQuote::frmFindQuote(Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmEditQuote"));
    auto* root = new QVBoxLayout(this);

    auto* quote = new QGroupBox(QStringLiteral("QuoteID"));
    auto* ql = new QGridLayout(quote);
    txtQuoteID = ReadOnly(QStringLiteral("txtQuoteID"), QStringLiteral("QuoteID/number"));
    lblInfoText = new QLabel;
    lblInfoText->setObjectName(QStringLiteral("lblInfoText"));
    lblInfoField = new QLabel;
    lblInfoField->setObjectName(QStringLiteral("lblInfoField"));
    lblInfoField->setToolTip(QStringLiteral("Quote status"));
    cmdFindQuoteID = Button(QStringLiteral("cmdFindQuoteID"), QStringLiteral("Find &QuoteID"),
                            QStringLiteral("Locate quote by QuoteID/number"));
    cmdFindDate = Button(QStringLiteral("cmdFindDate"), QStringLiteral("Find Quote &Date"),
                         QStringLiteral("Locate quote by Creation Date"));
    ql->addWidget(txtQuoteID, 0, 0);
    ql->addWidget(cmdFindQuoteID, 0, 1);
    ql->addWidget(lblInfoText, 1, 0);
    ql->addWidget(cmdFindDate, 1, 1);
    ql->addWidget(lblInfoField, 2, 0);
    root->addWidget(quote);

    auto* client = new QGroupBox(QStringLiteral("Client Details Summary"));
    auto* cl = new QGridLayout(client);
    txtLastName = ReadOnly(QStringLiteral("txtLastName"), QStringLiteral("Client last name"));
    txtFirstName = ReadOnly(QStringLiteral("txtFirstName"), QStringLiteral("Client first name"));
    cmdFindClient = Button(QStringLiteral("cmdFindClient"), QStringLiteral("Find C&lient"),
                           QStringLiteral("Locate quote by client details"));
    cl->addWidget(txtLastName, 0, 0);
    cl->addWidget(txtFirstName, 0, 1);
    cl->addWidget(cmdFindClient, 0, 2);
    root->addWidget(client);

    auto* vehicle = new QGroupBox(QStringLiteral("Vehicle Details Summary"));
    auto* vl = new QGridLayout(vehicle);
    txtMake = ReadOnly(QStringLiteral("txtMake"), QStringLiteral("Quoted vehicle make"));
    txtModel = ReadOnly(QStringLiteral("txtModel"), QStringLiteral("Quoted vehicle model"));
    txtPlate = ReadOnly(QStringLiteral("txtPlate"), QStringLiteral("Quoted vehicle license plate"));
    cmdFindVehicle = Button(QStringLiteral("cmdFindVehicle"), QStringLiteral("Find &Vehicle"),
                            QStringLiteral("Locate quote by vehicle details"));
    vl->addWidget(txtMake, 0, 0);
    vl->addWidget(txtModel, 0, 1);
    vl->addWidget(txtPlate, 0, 2);
    vl->addWidget(cmdFindVehicle, 0, 3);
    root->addWidget(vehicle);

    auto* navigator = new QHBoxLayout;
    const QStringList arrows = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"),
                                QStringLiteral(">|")};
    const QStringList tips = {QStringLiteral("First quote"), QStringLiteral("Previous quote"),
                              QStringLiteral("Next quote"), QStringLiteral("Last quote")};
    lblPosition = new QLabel;
    lblPosition->setObjectName(QStringLiteral("dtaQuoteDetails"));
    lblPosition->setAlignment(Qt::AlignCenter);
    // Each arrow passes its index to Navigate, whose switch reads 0 as first, 1 as previous, 2 as
    // next and anything else as last. The position label is added after index 1, so it sits
    // between the backward and forward pairs and takes the spare width (stretch 1).
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = Button(QStringLiteral("cmdNavigate%1").arg(i), arrows[i], tips[i]);
        b->setFixedWidth(36);
        connect(b, &QPushButton::clicked, this, [this, i] { Navigate(i); });
        navigator->addWidget(b);
        if (i == 1)
            navigator->addWidget(lblPosition, 1);
    }
    root->addLayout(navigator);

    auto* buttons = new QHBoxLayout;
    cmdOpen =
        Button(QStringLiteral("cmdOpen"), QStringLiteral("&Open"), QStringLiteral("Open quote"));
    cmdOpen->setDefault(true);
    cmdFindPrev = Button(QStringLiteral("cmdFindPrev"), QStringLiteral("<< Find &Prev"),
                         QStringLiteral("Find previous quote matching specified criteria"));
    cmdFindNext = Button(QStringLiteral("cmdFindNext"), QStringLiteral("Find &Next >>"),
                         QStringLiteral("Find next quote matching specified criteria"));
    cmdCancel = Button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"),
                       QStringLiteral("Close this form"));
    // Find Prev/Next stay off until BuildAndInvokeQuery finds a first match, because they search
    // with m_condition from the current quote.
    cmdFindPrev->setEnabled(false);
    cmdFindNext->setEnabled(false);
    buttons->addWidget(cmdOpen);
    buttons->addStretch();
    buttons->addWidget(cmdFindPrev);
    buttons->addWidget(cmdFindNext);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &frmFindQuote::cmdOpen_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindQuote::reject);
    connect(cmdFindQuoteID, &QPushButton::clicked, this, &frmFindQuote::cmdFindQuoteID_Click);
    connect(cmdFindClient, &QPushButton::clicked, this, &frmFindQuote::cmdFindClient_Click);
    connect(cmdFindVehicle, &QPushButton::clicked, this, &frmFindQuote::cmdFindVehicle_Click);
    connect(cmdFindDate, &QPushButton::clicked, this, &frmFindQuote::cmdFindDate_Click);
    connect(cmdFindNext, &QPushButton::clicked, this, &frmFindQuote::cmdFindNext_Click);
    connect(cmdFindPrev, &QPushButton::clicked, this, &frmFindQuote::cmdFindPrev_Click);
    resize(560, 0);
    SetAccessibleNames(this, {{"txtLastName", "Client last name"},
                              {"txtFirstName", "Client first name"},
                              {"txtMake", "Vehicle make"},
                              {"txtModel", "Vehicle model"},
                              {"txtPlate", "Vehicle plate"}});
}

frmFindQuote::~frmFindQuote() = default;

frmQueryBuilder* frmFindQuote::QueryBuilder() {
    // Made once, with this dialog as parent, and reused for every later search.
    if (!m_builder)
        m_builder = new frmQueryBuilder(m_session.TavrinDB, this);
    return m_builder;
}

bool frmFindQuote::IsEmpty() const {
    // No range (SetInterfaceData not yet run, or its list failed to build) and a range of zero
    // quotes both count as empty. Navigate, the QuoteID find, BuildAndInvokeQuery and
    // cmdOpen_Click check this before they use m_range.
    return !m_range || m_count == 0;
}

void frmFindQuote::MoveTo(const QVariant& quoteId) {
    // Key and row change together so that Reposition and cmdOpen_Click, which read m_list, agree
    // with Next, Previous and Position, which use m_current. Without a range the row is an empty
    // Recordset.
    m_current = quoteId;
    m_list = m_range ? m_range->Row(quoteId) : Recordset();
}

void frmFindQuote::SetInterfaceData(int LoStatus, int HiStatus, const QString& InfoText,
                                    const QString& InfoField) {
    m_infoText = InfoText;
    m_infoField = InfoField;
    try {
        // emplace replaces any range from an earlier call. If construction throws, the optional is
        // left empty, so after the report Reposition shows "No quotes".
        m_range.emplace(*m_session.TavrinDB, LoStatus, HiStatus);
        m_count = m_range->Count();
        MoveTo(m_range->First());
        // The count dialog appears only when the configuration asks for it and at least one quote
        // was found.
        if (DisplayRecordsReturned(m_session) && !IsEmpty())
            ShowRecordsReturned(m_session,
                                QString::number(m_count) + QStringLiteral(" records returned"));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("SetInterfaceData:SetInterfaceDataError"));
    }
    Reposition();
}

void frmFindQuote::Reposition() {
    // Null fields show as empty boxes.
    auto show = [this](QLineEdit* box, const QString& field) {
        const QVariant v = m_list.Fields(field).Value();
        box->setText(v.isNull() ? QString() : v.toString());
    };
    try {
        const bool empty = IsEmpty();
        cmdOpen->setEnabled(!empty);
        // A range that has quotes but whose row lies before the first or after the last record
        // clears the boxes and leaves the position label blank rather than showing "No quotes".
        if (empty || !m_list.isOpen() || m_list.IsEOF() || m_list.IsBOF()) {
            for (QLineEdit* box :
                 {txtQuoteID, txtLastName, txtFirstName, txtMake, txtModel, txtPlate})
                box->clear();
            lblInfoText->clear();
            lblInfoField->clear();
            lblPosition->setText(empty ? QStringLiteral("No quotes") : QString());
            return;
        }
        show(txtQuoteID, QStringLiteral("QuoteID"));
        show(txtLastName, QStringLiteral("ContactLastName"));
        show(txtFirstName, QStringLiteral("ContactFirstName"));
        show(txtMake, QStringLiteral("Make"));
        show(txtModel, QStringLiteral("Model"));
        show(txtPlate, QStringLiteral("Plate"));
        // Position gives the current quote's place in the range; the third quote shows "Quote 3".
        lblPosition->setText(QStringLiteral("Quote %1").arg(m_range->Position(m_current)));
        // The extra line appears only when the caller passed both a caption and a field name. That
        // field is read as a date and time and shown as day/month/year with a 12-hour time; a Null
        // value clears both labels.
        if (!m_infoText.isEmpty() && !m_infoField.isEmpty()) {
            const QVariant info = m_list.Fields(m_infoField).Value();
            if (!info.isNull()) {
                lblInfoText->setText(m_infoText);
                lblInfoField->setText(
                    QLocale().toString(info.toDateTime(), QStringLiteral("dd/MM/yyyy h:mm:ss AP")));
            } else {
                lblInfoText->clear();
                lblInfoField->clear();
            }
        }
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("frmEditQuotedtaQuoteDetails_Reposition"));
    }
}

void frmFindQuote::Navigate(int step) {
    // An empty range ignores the arrows entirely, and Reposition is not run.
    if (IsEmpty())
        return;
    try {
        QVariant to;
        switch (step) {
        case 0:
            to = m_range->First();
            break;
        case 1:
            to = m_range->Previous(m_current);
            break;
        case 2:
            to = m_range->Next(m_current);
            break;
        default:
            to = m_range->Last();
            break;
        }
        // Past either end the list stays where it was.
        if (!to.isNull())
            MoveTo(to);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("frmEditQuotedtaQuoteDetails_Reposition"));
    }
    // Reposition runs even after an error, so the boxes show whichever quote is still current.
    Reposition();
}

void frmFindQuote::cmdOpen_Click() {
    // A quote is returned only when there is a current row. Otherwise Open still closes the
    // dialog, but with CancelFlag -1, the same as Cancel.
    if (!IsEmpty() && m_list.isOpen() && !m_list.IsEOF() && !m_list.IsBOF()) {
        m_result.QuoteID = m_list.Fields(QStringLiteral("QuoteID")).Value().toInt();
        m_result.CancelFlag = 0;
    } else {
        m_result.CancelFlag = -1;
    }
    accept();
}

void frmFindQuote::reject() {
    // Every rejection path (Cancel, Escape, the close box) comes through this override, so the
    // result is always marked cancelled. The query builder is hidden if it was ever made.
    m_result.CancelFlag = -1;
    if (m_builder)
        m_builder->hide();
    QDialog::reject();
}

void frmFindQuote::cmdFindQuoteID_Click() {
    try {
        QString answer;
        // Asks again until the text is a number. An empty answer, or cancelling the prompt
        // (value_or gives an empty string), ends the find with nothing changed.
        for (;;) {
            const std::optional<QString> typed =
                Prompter::instance().input(QStringLiteral("Enter QuoteID to search for."),
                                           QStringLiteral("Find QuoteID"), QString());
            answer = typed.value_or(QString()).trimmed();
            if (answer.isEmpty())
                return;
            if (ReadNumber(answer))
                break;
            MsgBox(QStringLiteral("A number is expected here."), MsgButtons::OK, MsgIcon::Warning,
                   QStringLiteral("Tavrin"));
        }
        // With no quotes in the range, any number is reported as not found without a lookup.
        if (IsEmpty()) {
            MsgBox(QStringLiteral("QuoteID '") + answer + QStringLiteral("' not found."),
                   MsgButtons::OK, MsgIcon::Information, QStringLiteral("Tavrin"));
            return;
        }
        const double wanted = *ReadNumber(answer);
        // Only whole numbers within qint32's range are looked up. Input such as "12.5" or
        // "3000000000" gets an empty Recordset and the not-found message, so the casts below stay
        // in range.
        const bool whole = std::floor(wanted) == wanted && std::fabs(wanted) <= 2147483647.0;
        Recordset row = whole ? m_range->Row(qint32(wanted)) : Recordset();
        // On a match the key and row are set directly, since the row is already fetched; a miss
        // keeps the current quote.
        if (row.isOpen() && !row.IsEOF()) {
            m_current = qint32(wanted);
            m_list = row;
        } else {
            MsgBox(QStringLiteral("QuoteID '") + answer + QStringLiteral("' not found."),
                   MsgButtons::OK, MsgIcon::Information, QStringLiteral("Tavrin"));
        }
        Reposition();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("frmEditQuote:FindQuoteIDError"));
    }
}

void frmFindQuote::FindFields(const QStringList& names) {
    frmQueryBuilder* builder = QueryBuilder();
    builder->QueryBuilderClear();
    // Offers the builder only those fields of the current row whose names are in the list, matched
    // without regard to case. Each is passed as "table.field" when the recordset knows its source
    // table, otherwise by bare name, together with its type as an int.
    for (int i = 0; i < m_list.FieldCount(); ++i) {
        const ::Field f = m_list.Fields(i);
        if (names.contains(f.Name(), Qt::CaseInsensitive))
            builder->AddField(
                (f.SourceTable().isEmpty() ? QString() : f.SourceTable() + QLatin1Char('.')) +
                    f.Name(),
                int(f.Type()));
    }
    BuildAndInvokeQuery();
}

void frmFindQuote::cmdFindClient_Click() {
    try {
        FindFields({QStringLiteral("ContactFirstName"), QStringLiteral("ContactLastName")});
    } catch (const RuntimeError& err) {
        // m_condition here is the condition of the last completed search, if any.
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdFindClient_Click:ErrorHandler"),
                               QStringLiteral("locating client '") + m_condition +
                                   QLatin1Char('\''));
    }
}

void frmFindQuote::cmdFindVehicle_Click() {
    try {
        FindFields({QStringLiteral("Make"), QStringLiteral("Model"), QStringLiteral("Plate")});
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdFindVehicle_Click:ErrorHandler"),
                               QStringLiteral("locating vehicle '") + m_condition +
                                   QLatin1Char('\''));
    }
}

void frmFindQuote::cmdFindDate_Click() {
    try {
        FindFields({QStringLiteral("Date")});
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdFindDate_Click:ErrorHandler"));
    }
}

void frmFindQuote::BuildAndInvokeQuery() {
    try {
        frmQueryBuilder* builder = QueryBuilder();
        builder->SelectRecordsBox()->setChecked(false);
        builder->SelectRecordsBox()->setEnabled(false);
        // The builder searches the range's own recordset; without a range it is given an empty
        // one.
        builder->SetSearchRecordset(m_range ? m_range->Open() : Recordset());
        builder->SetIsHidden(false);
        builder->open();
        // open() returns at once, so this loop keeps handling events in short rounds until the
        // builder marks itself hidden or is no longer visible.
        while (!builder->IsHidden() && builder->isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        builder->SetIsHidden(true);
        // An empty query string means no condition was built; the earlier condition and the
        // current quote both stay.
        if (builder->QueryStr().isEmpty())
            return;
        m_condition = builder->QueryStr();
        // The condition is kept even when the range is empty, but Prev/Next stay disabled because
        // no match was found.
        if (IsEmpty()) {
            MsgBox(QStringLiteral("Record matching '") + m_condition +
                       QStringLiteral("' not found."),
                   MsgButtons::OK, MsgIcon::Information);
            return;
        }
        // FindFirst gives the first matching quote's key, or Null. On a match the quote is shown
        // first and then the count of all matches for the same condition.
        const QVariant found = m_range->FindFirst(m_condition);
        if (found.isNull()) {
            MsgBox(QStringLiteral("Record matching '") + m_condition +
                       QStringLiteral("' not found."),
                   MsgButtons::OK, MsgIcon::Information);
            Reposition();
            return;
        }
        MoveTo(found);
        cmdFindPrev->setEnabled(true);
        cmdFindNext->setEnabled(true);
        Reposition();
        const qint64 count = m_range->CountMatching(m_condition);
        MsgBox(QString::number(count) + QStringLiteral(" record(s) returned."), MsgButtons::OK,
               MsgIcon::Information);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("BuildAndInvokeQuery:ErrorHandler"));
    }
}

void frmFindQuote::cmdFindNext_Click() {
    try {
        // The buttons are enabled only after BuildAndInvokeQuery found a match, so m_range and
        // m_condition are set here. Without a further match the current quote stays and is shown
        // again.
        const QVariant found = m_range->FindNext(m_condition, m_current);
        if (!found.isNull()) {
            MoveTo(found);
        } else {
            MsgBox(QStringLiteral("Next match not found."), MsgButtons::OK, MsgIcon::Information,
                   QStringLiteral("Tavrin"));
        }
        Reposition();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("frmEditQuote:cmdFindNext_Click: locating next match "
                                              "using search string '") +
                                   m_condition + QLatin1Char('\''));
    }
}

void frmFindQuote::cmdFindPrev_Click() {
    try {
        const QVariant found = m_range->FindPrevious(m_condition, m_current);
        if (!found.isNull()) {
            MoveTo(found);
        } else {
            MsgBox(QStringLiteral("Previous match not found."), MsgButtons::OK,
                   MsgIcon::Information, QStringLiteral("Tavrin"));
        }
        Reposition();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("frmEditQuote:cmdFindPrev_Click"));
    }
}
