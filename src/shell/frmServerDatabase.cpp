/*
 * Collects where a quote database on a PostgreSQL server is, and whether to open it or make a new
 * one there. The constructor builds the form and fills it with defaults through SetInterfaceData.
 * Callers may overwrite those values with the same method and read the edited values back with
 * GetInterfaceData. Until the user picks a TLS mode, typing a server name selects the mode that
 * ServerAddress suggests for that name. Open and New both go through Finish, which checks the
 * fields before it records the choice and accepts, so GetChoice stays Cancelled after Cancel or
 * the close button.
 */
#include "shell/frmServerDatabase.h"

#include "ui/Prompter.h"
#include "ui/WindowHelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds a named text box with a 255-character limit and a shared minimum width, parented to the
// dialog so Qt deletes it with the form.
QLineEdit* box(const QString& name, QWidget* parent) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setMaxLength(255);
    b->setMinimumWidth(240);
    return b;
}

// With auto-default off, Enter goes to the dialog's default button rather than to whichever button
// last had the focus.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}
} // namespace

frmServerDatabase::frmServerDatabase(QWidget* parent, Mode mode)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmServerDatabase"));
    setWindowTitle(QStringLiteral("Server Database"));

    txtHost = box(QStringLiteral("txtHost"), this);
    txtPort = box(QStringLiteral("txtPort"), this);
    txtPort->setMaxLength(5);
    // The validator and the five-character limit keep typed input to digits in reach of 1 to
    // 65535, but an empty or unfinished value can still remain, and Finish catches that.
    txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
    txtDatabase = box(QStringLiteral("txtDatabase"), this);
    txtUser = box(QStringLiteral("txtUser"), this);
    cboTlsMode = new QComboBox(this);
    cboTlsMode->setObjectName(QStringLiteral("cboTlsMode"));
    cboTlsMode->addItems(ServerAddress::sslModes());
    // textEdited fires only when the user types, not on setText, so filling the form in
    // SetInterfaceData does not re-pick the TLS mode.
    connect(txtHost, &QLineEdit::textEdited, this, &frmServerDatabase::txtHost_Changed);
    // activated is sent only when the user chooses an entry, so from then on host edits leave the
    // TLS mode alone.
    connect(cboTlsMode, &QComboBox::activated, this, [this] { m_tlsChosen = true; });

    cmdOpen = button(QStringLiteral("cmdOpen"), QStringLiteral("&Open"), this);
    cmdOpen->setDefault(true);
    cmdOpen->setToolTip(QStringLiteral("Open the quote database on the server"));
    // Open and New both validate through Finish; only Cancel rejects directly.
    connect(cmdOpen, &QPushButton::clicked, this, [this] { Finish(Choice::Open); });
    cmdNew = button(QStringLiteral("cmdNew"), QStringLiteral("&New server database"), this);
    cmdNew->setToolTip(QStringLiteral("Make a new, empty quote database on the server"));
    connect(cmdNew, &QPushButton::clicked, this, [this] { Finish(Choice::New); });
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), this);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    // Adds a labelled row; the buddy lets the label's & shortcut move the focus to its control.
    auto row = [&](const QString& label, QWidget* control) {
        auto* l = new QLabel(label, this);
        l->setBuddy(control);
        fields->addRow(l, control);
    };
    row(QStringLiteral("&Server computer:"), txtHost);
    row(QStringLiteral("&Port:"), txtPort);
    row(QStringLiteral("&Database:"), txtDatabase);
    row(QStringLiteral("&User:"), txtUser);
    row(QStringLiteral("&TLS mode:"), cboTlsMode);
    auto* note = new QLabel(QStringLiteral("The password is asked for when the server wants it, "
                                           "once while the program runs, unless it is in your "
                                           "~/.pgpass file. The program never stores it."),
                            this);
    note->setObjectName(QStringLiteral("lblPasswordNote"));
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdNew);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // When only a new database may be made, Open is hidden and New takes Enter instead.
    if (mode == Mode::NewOnly) {
        cmdOpen->hide();
        cmdNew->setDefault(true);
    }

    // The TLS mode is left empty here so that SetInterfaceData chooses the default for the host.
    SetInterfaceData({QStringLiteral("localhost"), ServerAddress::kDefaultPort,
                      QStringLiteral("tavrin"), QStringLiteral("tavrin"), QString()});
    adjustSize();
    CentreForm(this, false);
    txtHost->setFocus();
}

// Copies an address into the fields. An empty sslMode means the mode is derived from the host with
// ServerAddress::defaultSslMode. A mode that the combo box does not list falls back to its entry
// at index 1.
void frmServerDatabase::SetInterfaceData(const ServerAddress& address) {
    txtHost->setText(address.host);
    txtPort->setText(QString::number(address.port));
    txtDatabase->setText(address.database);
    txtUser->setText(address.user);
    const QString mode =
        address.sslMode.isEmpty() ? ServerAddress::defaultSslMode(address.host) : address.sslMode;
    const int at = cboTlsMode->findText(mode);
    cboTlsMode->setCurrentIndex(at >= 0 ? at : 1);
    m_tlsChosen = !address.sslMode.isEmpty() && address.sslMode != mode;
}

// Reads the fields back, trimming host, database and user. The port comes from toInt, so an empty
// or unreadable port becomes 0, which Finish refuses.
ServerAddress frmServerDatabase::GetInterfaceData() const {
    ServerAddress a;
    a.host = txtHost->text().trimmed();
    a.port = txtPort->text().toInt();
    a.database = txtDatabase->text().trimmed();
    a.user = txtUser->text().trimmed();
    a.sslMode = cboTlsMode->currentText();
    return a;
}

// Re-derives the TLS mode from the host on each keystroke, until the user has chosen a mode in the
// combo box.
void frmServerDatabase::txtHost_Changed(const QString& host) {
    if (m_tlsChosen)
        return;
    cboTlsMode->setCurrentIndex(cboTlsMode->findText(ServerAddress::defaultSslMode(host)));
}

// Checks host, then port, then database, and stops at the first problem. It warns, focuses that
// box and selects its text so that typing replaces it. The user field is not checked, so it may be
// empty. Only when every check passes is the choice stored and the dialog accepted.
void frmServerDatabase::Finish(Choice choice) {
    const ServerAddress a = GetInterfaceData();
    QLineEdit* wrong = nullptr;
    QString message;
    if (a.host.isEmpty()) {
        wrong = txtHost;
        message = QStringLiteral("Enter the name or address of the server computer.");
    } else if (a.port < 1 || a.port > 65535) {
        wrong = txtPort;
        message = QStringLiteral("Enter the server's port, a number from 1 to 65535.");
    } else if (a.database.isEmpty()) {
        wrong = txtDatabase;
        message = QStringLiteral("Enter the name of the quote database on the server.");
    }
    if (wrong) {
        MsgBox(message, MsgButtons::OK, MsgIcon::Warning);
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    m_choice = choice;
    accept();
}
