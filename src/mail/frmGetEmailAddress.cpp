/*
 * Builds the "Enter Email Address" dialog, which returns one address that was typed, picked from
 * the stored history or fetched from the database browser. The history list is a RecordsetModel
 * over the EmailHistoryPartialMatch query and is reloaded with the typed text plus '*' on every
 * change. OK stores a new address in the EmailHistory table with the caller's AddressType and then
 * accepts. Cancel clears the text, so GetEmailAddress then returns "". The browse buttons work
 * only when the session supplies PickEmailAddress.
 */
#include "mail/frmGetEmailAddress.h"

#include "database/Database.h"
#include "database/QueryDef.h"
#include "ui/ClipboardToolBar.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/RecordsetModel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kModule = QStringLiteral("frmGetEmailAddress");

QLabel* Tip(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// Each row drives one browse button: its caption, the word used in its prompt and the browser tab
// it opens. Button i uses kSources[i], so the supplier button opens tab 5.
struct Source {
    const char* caption;
    const char* kind;
    int tab; // the browser's tab
};
const Source kSources[3] = {{"Get C&lient Email", "client", 0},
                            {"Get &Supplier Email", "supplier", 5},
                            {"Get &Insurer Email", "insurer", 6}};
} // namespace

frmGetEmailAddress::frmGetEmailAddress(const MailSession& session, QWidget* parent)
    : QDialog(parent), m_session(session), m_history(new RecordsetModel(this)) {
    setObjectName(QStringLiteral("frmGetEmailAddress"));
    setWindowTitle(QStringLiteral("Enter Email Address"));
    // The model has one column; its field name EmailAddress is also how clicks and the duplicate
    // check read rows.
    m_history->setColumns({{QStringLiteral("EmailAddress"), QStringLiteral("Email Address")}});

    txtEmailAddress = new QLineEdit;
    txtEmailAddress->setObjectName(QStringLiteral("txtEmailAddress"));
    txtEmailAddress->setMaxLength(255);
    cmdClear = makeButton(nullptr, QStringLiteral("cmdClear"), QStringLiteral("Cl&ear"));
    for (int i = 0; i < 3; ++i)
        cmdGetEmailAddress[i] = makeButton(nullptr, QStringLiteral("cmdGetEmailAddress%1").arg(i),
                                           QString::fromLatin1(kSources[i].caption));
    dblstEmailHistory = new QListView;
    dblstEmailHistory->setObjectName(QStringLiteral("dblstEmailHistory"));
    dblstEmailHistory->setAccessibleName(QStringLiteral("Email History"));
    dblstEmailHistory->setModel(m_history);
    dblstEmailHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter lets the dialog catch Delete key releases on the history list (see eventFilter).
    dblstEmailHistory->installEventFilter(this);
    cmdClearHistory =
        makeButton(nullptr, QStringLiteral("cmdClearHistory"), QStringLiteral("Clear &History"),
                   QStringLiteral("Delete all items from email history"));
    cmdOK = makeButton(nullptr, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = makeButton(nullptr, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    auto* address = new QHBoxLayout;
    address->addWidget(txtEmailAddress, 1);
    address->addWidget(cmdClear);
    auto* sources = new QHBoxLayout;
    for (QPushButton* button : cmdGetEmailAddress)
        sources->addWidget(button);
    auto* historyFrame = new QGroupBox(QStringLiteral("Email History"));
    auto* history = new QVBoxLayout(historyFrame);
    history->addWidget(dblstEmailHistory);
    history->addWidget(cmdClearHistory, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(CreateClipboardToolBar(this));
    auto* addressLabel = new QLabel(QStringLiteral("Email Address e.g. jo.bloggs@example.com"));
    addressLabel->setBuddy(txtEmailAddress);
    layout->addWidget(addressLabel);
    layout->addLayout(address);
    layout->addLayout(sources);
    layout->addWidget(Tip(QStringLiteral(
        "Tip: If you know the email address you want to send to, start typing it. As you type, "
        "the Email History list is automatically updated to show email addresses matching what "
        "you are typing.")));
    layout->addWidget(historyFrame);
    layout->addWidget(Tip(QStringLiteral(
        "Tip: Click on an entry to select it. To delete an entry, highlight it and press the "
        "Delete key.")));
    layout->addLayout(buttons);
    // With a fixed-size constraint the dialog takes its layout's preferred size and cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtEmailAddress, &QLineEdit::textChanged, this,
            [this](const QString& text) { LoadEmailList(text + QLatin1Char('*')); });
    connect(cmdClear, &QPushButton::clicked, txtEmailAddress, &QLineEdit::clear);
    for (int i = 0; i < 3; ++i)
        connect(cmdGetEmailAddress[i], &QPushButton::clicked, this,
                [this, i] { cmdGetEmailAddress_Click(i); });
    for (QPushButton* button : cmdGetEmailAddress)
        button->setEnabled(bool(m_session.PickEmailAddress));
    connect(dblstEmailHistory, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Clicking a row copies its address into the box, and that change reloads the list with
        // the address plus '*'.
        txtEmailAddress->setText(
            m_history->value(index.row(), QStringLiteral("EmailAddress")).toString());
    });
    connect(cmdClearHistory, &QPushButton::clicked, this,
            &frmGetEmailAddress::cmdClearHistory_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmGetEmailAddress::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmGetEmailAddress::reject);

    LoadEmailList(QStringLiteral("*"));
}

void frmGetEmailAddress::SetEmailAddress(const QString& address) {
    txtEmailAddress->setText(address);
}

QString frmGetEmailAddress::GetEmailAddress() const {
    return txtEmailAddress->text();
}

void frmGetEmailAddress::LoadEmailList(const QString& pattern) {
    try {
        // With no quote database the list keeps its empty model and no error is shown.
        if (!m_session.QuoteDB)
            return;
        QueryDef query = m_session.QuoteDB->QueryDefs(QStringLiteral("EmailHistoryPartialMatch"));
        query.Parameters(QStringLiteral("parPartialEmailAddress")).SetValue(pattern);
        m_history->setRecordset(query.OpenRecordset(RecordsetType::Dynaset));
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("LoadEmailList:ErrorHandler"));
    }
}

void frmGetEmailAddress::AddEmailAddressRecord() {
    const QString address = txtEmailAddress->text();
    // An empty address or a missing database stores nothing.
    if (address.isEmpty() || !m_session.QuoteDB)
        return;
    try {
        Recordset& shown = m_history->recordset();
        // The shown rows were loaded for the current text, so an address already in the history is
        // found here and is not stored twice; the check is skipped when the recordset was never
        // opened.
        if (shown.isOpen()) {
            shown.FindFirst(QStringLiteral("EmailAddress = ?"), {address});
            if (!shown.NoMatch())
                return;
        }
        Recordset table =
            m_session.QuoteDB->OpenRecordset(QStringLiteral("EmailHistory"), RecordsetType::Table);
        // The new row records the AddressType the caller set: 1 for To, 2 for CC and 0 from a
        // double-click in frmEmailDetails.
        table.AddNew();
        table.Fields(QStringLiteral("EmailAddress")).SetValue(address);
        table.Fields(QStringLiteral("AddressType")).SetValue(AddressType);
        table.Update();
        // Requery and then refresh make the list show the new row.
        m_history->recordset().Requery();
        m_history->refresh();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("AddEmailAddressRecord:ErrorHandler"));
    }
}

bool frmGetEmailAddress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dblstEmailHistory && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Acts on the release of Delete without Shift; the event is still passed to the base
        // filter, so the list sees it too.
        if (key->key() == Qt::Key_Delete && !(key->modifiers() & Qt::ShiftModifier))
            DeleteHighlightedEntry();
    }
    return QDialog::eventFilter(watched, event);
}

void frmGetEmailAddress::DeleteHighlightedEntry() {
    // Nothing happens when the list is empty or no row is current.
    const QModelIndex current = dblstEmailHistory->currentIndex();
    if (m_history->rowCount() == 0 || !current.isValid())
        return;
    try {
        Recordset& records = m_history->recordset();
        // The model's bookmark for the view row puts the recordset on that record before it is
        // deleted.
        records.SetBookmark(m_history->bookmark(current.row()));
        records.Delete();
        records.Requery();
        m_history->refresh();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err,
                               QStringLiteral("dblstEmailHistory_KeyUp:ErrorHandler"));
    }
}

void frmGetEmailAddress::cmdClearHistory_Click() {
    try {
        Recordset& records = m_history->recordset();
        if (!records.isOpen())
            return;
        records.Requery();
        // Deletes the first record and requeries until none remain, which removes every row the
        // current pattern matched; with text typed in the box, only the matching addresses are
        // deleted.
        while (!records.IsEOF()) {
            records.MoveFirst();
            records.Delete();
            records.Requery();
        }
        m_history->refresh();
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("cmdClearHistory_Click:ErrorHandler"));
    }
}

void frmGetEmailAddress::cmdGetEmailAddress_Click(int index) {
    const Source& source = kSources[index];
    // Answering Cancel to the instruction returns without opening the browser.
    if (m_session.prompts().message(
            {QStringLiteral("Go to the %1 you want to email and click on the Exit button")
                 .arg(QString::fromLatin1(source.kind)),
             kProgramCaption, MsgIcon::None, MsgButtons::OKCancel}) == MsgAnswer::Cancel)
        return;
    // The browser opens on the source's tab; an empty result leaves the typed text unchanged.
    const QString address = m_session.PickEmailAddress(source.tab, this);
    if (!address.isEmpty())
        txtEmailAddress->setText(address);
}

void frmGetEmailAddress::cmdOK_Click() {
    // An empty address keeps the dialog open after the message.
    if (txtEmailAddress->text().isEmpty()) {
        m_session.prompts().message(
            {QStringLiteral(
                 "You must enter an Email address in the form: <account name>@<domain>."),
             kProgramCaption, MsgIcon::Information});
        return;
    }
    // The address is stored before the dialog closes, so it appears in the history the next time.
    AddEmailAddressRecord();
    accept();
}

void frmGetEmailAddress::reject() {
    // Clearing the text first makes GetEmailAddress return "" after Cancel, Escape or closing the
    // window, which frmEmailDetails treats as no address.
    txtEmailAddress->clear();
    QDialog::reject();
}
