/*
 * Builds the three modal step dialogs of the quote wizard and drives them: the user picks or
 * creates a client in the database browser, then a vehicle, and the quote editor then opens a new
 * quote for the vehicle's plate. Start shows one step at a time with exec. Each step's Go, Back
 * and Cancel handlers set m_next and then hide or reject the dialog, which ends its exec and lets
 * Start open the next step. While the browser is open, the wizard keeps events running until the
 * browser hides itself, then reads the chosen names or plate back from it. The event filter on
 * every step turns Escape and the close box into the Cancel question until unloading begins.
 */
#include "browser/QuoteWizard.h"

#include "browser/BrowseTabs.h"
#include "browser/frmBrowse.h"
#include "core/RuntimeError.h"
#include "quoteeditor/QuoteEditorHost.h"
#include "quoteeditor/mdiQuoteEd.h"
#include "shell/frmQMain.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Quote Wizard");

// Auto-default is turned off so that a focused button does not take Enter; Enter stays with the
// one button that BuildStep marks as default, which is Go.
QPushButton* addButton(QDialog* step, QHBoxLayout* row, const QString& name, const QString& text,
                       const QString& tip) {
    auto* button = new QPushButton(text, step);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

// The step shows what the browser returned in these boxes; only the step code fills them, never
// the user.
QLineEdit* lockedBox(QDialog* step, const QString& name) {
    auto* box = new QLineEdit(step);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// Answers true only for OK. On Cancel the calling step returns at once, before the browser opens.
bool Ask(const QString& text) {
    return MsgBox(text, MsgButtons::OKCancel, MsgIcon::Information, kCaption) == MsgAnswer::OK;
}

void ReportStepError(const QString& module, const RuntimeError& err) {
    ReportNonCriticalError(module, err, QString());
}

} // namespace

// BuildStep gives each dialog its heading and button row. The constructor then inserts each step's
// own widgets between the two.
QuoteWizard::QuoteWizard(DatabaseBrowserHost& browsers, QuoteEditorHost& editors, QWidget* parent)
    : m_browsers(browsers), m_editors(editors), m_parent(parent) {
    QDialog* step1 = BuildStep(1, QStringLiteral("Quote Wizard: Step 1"),
                               QStringLiteral("STEP 1: Select a Client"));
    auto* tips = new QGroupBox(QStringLiteral("Tips"), step1);
    auto* tipsLayout = new QVBoxLayout(tips);
    for (const QString& tip :
         {QStringLiteral("This Wizard will guide you through the steps for creating a new quote. "
                         "Just follow the prompts or click the Cancel button to quit."),
          QStringLiteral("If you are unsure whether or not to automatically create a new client, "
                         "simply uncheck the check box below. You can then search for an existing "
                         "client or create a new one in the Database Browser.")}) {
        auto* label = new QLabel(tip, tips);
        label->setWordWrap(true);
        tipsLayout->addWidget(label);
    }
    // Ticked at the start. Step1Go reads it both for the prompt text and to decide whether the
    // browser opens on a new record.
    chkAutoCreateClient = new QCheckBox(QStringLiteral("&Automatically create new client"), step1);
    chkAutoCreateClient->setObjectName(QStringLiteral("chkAutoCreateClient"));
    chkAutoCreateClient->setChecked(true);
    // The cast holds because BuildStep gives every step a QVBoxLayout. The heading sits at index 0
    // and the button row follows it, so inserting at 1 and 2 puts the tips and the box between
    // them.
    auto* body1 = static_cast<QVBoxLayout*>(step1->layout());
    body1->insertWidget(1, tips);
    body1->insertWidget(2, chkAutoCreateClient);

    QDialog* step2 = BuildStep(2, QStringLiteral("Quote WizardStep 2"),
                               QStringLiteral("STEP 2: Select a Vehicle"));
    auto* client = new QGroupBox(QStringLiteral("Client Details"), step2);
    auto* clientForm = new QFormLayout(client);
    txtClientFirstName = lockedBox(step2, QStringLiteral("txtClientFirstName"));
    txtClientLastName = lockedBox(step2, QStringLiteral("txtClientLastName"));
    clientForm->addRow(QStringLiteral("First Name"), txtClientFirstName);
    clientForm->addRow(QStringLiteral("Last Name"), txtClientLastName);
    // Ticked at the start, and ticked again by Step1Go the first time a new client is made.
    chkAutoCreateVehicle =
        new QCheckBox(QStringLiteral("&Automatically create new vehicle"), step2);
    chkAutoCreateVehicle->setObjectName(QStringLiteral("chkAutoCreateVehicle"));
    chkAutoCreateVehicle->setChecked(true);
    auto* body2 = static_cast<QVBoxLayout*>(step2->layout());
    body2->insertWidget(1, client);
    body2->insertWidget(2, chkAutoCreateVehicle);

    QDialog* step3 = BuildStep(3, QStringLiteral("Quote Wizard Step 3"),
                               QStringLiteral("STEP 3: Create The Quote"));
    auto* vehicle = new QGroupBox(QStringLiteral("Vehicle Details"), step3);
    auto* vehicleForm = new QFormLayout(vehicle);
    txtPlate = lockedBox(step3, QStringLiteral("txtPlate"));
    vehicleForm->addRow(QStringLiteral("Plate (Registration Number)"), txtPlate);
    static_cast<QVBoxLayout*>(step3->layout())->insertWidget(1, vehicle);
}

// The steps are children of m_parent, not of the wizard, so they would outlive it. QPointer yields
// null for any step already destroyed with the parent, and deleting null does nothing.
QuoteWizard::~QuoteWizard() {
    for (const QPointer<QDialog>& step : m_steps)
        delete step.data();
}

// `step` runs from 1 to 3 and indexes m_steps as step - 1. Any number other than 1 or 2 wires Go
// to Step3Go. Only steps 2 and 3 get a Back button, which passes its own step number.
QDialog* QuoteWizard::BuildStep(int step, const QString& caption, const QString& heading) {
    auto* dialog = new QDialog(m_parent);
    dialog->setObjectName(QStringLiteral("frmQuoteWizardStep%1").arg(step));
    dialog->setWindowTitle(caption);
    // This lets eventFilter see the dialog's key presses and close events before the dialog
    // handles them.
    dialog->installEventFilter(this);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(heading, dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    row->addStretch();
    if (step > 1) {
        QPushButton* back =
            addButton(dialog, row, QStringLiteral("cmdBack"), QStringLiteral("&Back"),
                      QStringLiteral("Go back to Step %1").arg(step - 1));
        connect(back, &QPushButton::clicked, this, [this, step] { Back(step); });
    }
    QPushButton* go = addButton(dialog, row, QStringLiteral("cmdGo"), QStringLiteral("&Go"),
                                step == 3 ? QStringLiteral("Launch the Quote Editor")
                                          : QStringLiteral("Launch the Database Browser"));
    go->setDefault(true);
    QPushButton* cancel =
        addButton(dialog, row, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"),
                  QStringLiteral("Cancel the Quote Wizard"));
    connect(cancel, &QPushButton::clicked, this, &QuoteWizard::Cancel);
    switch (step) {
    case 1:
        connect(go, &QPushButton::clicked, this, &QuoteWizard::Step1Go);
        break;
    case 2:
        connect(go, &QPushButton::clicked, this, &QuoteWizard::Step2Go);
        break;
    default:
        connect(go, &QPushButton::clicked, this, &QuoteWizard::Step3Go);
        break;
    }
    layout->addLayout(row);
    // Start and every handler reach the dialogs only through this array.
    m_steps[step - 1] = dialog;
    return dialog;
}

bool QuoteWizard::NewClientSelected() const {
    return chkAutoCreateClient->isChecked();
}

bool QuoteWizard::NewVehicleSelected() const {
    return chkAutoCreateVehicle->isChecked();
}

// The cancel key and the window's close box ask as Cancel does.
bool QuoteWizard::eventFilter(QObject* watched, QEvent* event) {
    // Once UnloadWizardForms has set m_unloading, Escape and close reach the dialog unchanged
    // instead of asking again.
    if (!m_unloading) {
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (escape || event->type() == QEvent::Close) {
            // The close is ignored, so the window stays open unless Cancel's Yes rejects it.
            // Returning true also keeps QDialog from rejecting itself on Escape without asking.
            event->ignore();
            Cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// m_next is reset before each exec, so a step that ends by any other route than Go or Back ends
// the wizard. A Go slot that hides its step keeps running inside exec until it returns, so a
// m_next it sets afterwards still counts. The loop also stops when a step's dialog has been
// destroyed.
void QuoteWizard::Start() {
    // Each step runs until it is hidden, having chosen the step to show next (0 ends).
    for (int step = 1; step != 0 && m_steps[step - 1];) {
        m_next = 0;
        m_steps[step - 1]->exec();
        step = m_next;
    }
    // The current browser is unloaded here whether the wizard opened it or found it already open.
    UnloadWizardForms();
    if (frmBrowse* browser = m_browsers.Current())
        browser->Unload();
}

// An open browser is reused. A newly shown one is hidden at once, so it appears only when
// ShowBrowserAndWait shows it. On a null return the calling step returns with its dialog still
// shown.
frmBrowse* QuoteWizard::PrepareBrowser(int tab, bool newRecord) {
    frmBrowse* browser = m_browsers.Current();
    if (!browser) {
        browser = m_browsers.Show(-1, 0, nullptr);
        if (!browser)
            return nullptr;
        browser->hide();
    }
    browser->SetUnloadState(false);
    if (!browser->SetInitialTab(tab))
        return nullptr;
    if (newRecord)
        browser->ClickNewButton();
    return browser;
}

// The QPointer ends the wait if the browser is destroyed while events run. Otherwise the wait ends
// when the browser reports itself hidden. WaitForMoreEvents blocks between events instead of
// spinning.
void QuoteWizard::ShowBrowserAndWait(frmBrowse* browser) {
    QPointer<frmBrowse> guarded(browser);
    browser->SetQBDisplayMode(0);
    browser->SetFormHidden(false);
    browser->show();
    browser->raise();
    browser->activateWindow();
    while (guarded && !guarded->FormHidden())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QuoteWizard::Step1Go() {
    try {
        const bool newClient = NewClientSelected();
        if (!Ask(newClient ? QStringLiteral("Enter the client's details, click on the Save "
                                            "button, then click on the Exit button.")
                           : QStringLiteral("Go to or add the client you want to use and click on "
                                            "the Exit button.")))
            return;
        frmBrowse* browser = PrepareBrowser(BrowseTabs::Client, newClient);
        if (!browser)
            return;
        m_steps[0]->hide();
        ShowBrowserAndWait(browser);
        // The browser may have been closed or replaced while events ran, so the current one is
        // looked up again. A null browser gives empty names and returns before any further use.
        browser = m_browsers.Current();
        const QString first = browser ? browser->GetClientFirstName() : QString();
        const QString last = browser ? browser->GetClientLastName() : QString();
        // With no name, m_next stays 0. Since step 1 is already hidden, Start then ends the
        // wizard.
        if (first.isEmpty() && last.isEmpty())
            return;
        // Only the first time step 2 is reached does a new client force the new-vehicle box on.
        // Later passes keep whatever the user set.
        if (!m_step2Loaded) {
            m_step2Loaded = true;
            if (newClient)
                chkAutoCreateVehicle->setChecked(true);
        }
        // The client chosen is the vehicle's owner each time step 2 opens the browser.
        m_clientName = browser->GetClientNameFormatted();
        txtClientFirstName->setText(first);
        txtClientLastName->setText(last);
        // Start reads this once exec returns.
        m_next = 2;
    } catch (const RuntimeError& err) {
        ReportStepError(QStringLiteral("frmQuoteWizardStep1"), err);
    }
}

void QuoteWizard::Step2Go() {
    try {
        const bool newVehicle = NewVehicleSelected();
        if (!Ask(newVehicle ? QStringLiteral("Enter the vehicle's details, click on the Save "
                                             "button then click on the Exit button.")
                            : QStringLiteral("Go to or add the vehicle you want to use and click "
                                             "on the Exit button.")))
            return;
        // If the browser still shows the client tab, the user may have moved to another client
        // since step 1, so the owner is taken from it again.
        frmBrowse* browser = m_browsers.Current();
        if (browser && browser->Mode() == BrowseTabs::Client)
            m_clientName = browser->GetClientNameFormatted();
        // Step 2 stays while the browser refuses its vehicle tab.
        browser = PrepareBrowser(BrowseTabs::Vehicle, newVehicle);
        if (!browser)
            return;
        // The owner name goes into the browser's vehicle owner value before the browser is shown.
        browser->SetOwnerVehicleValue(m_clientName);
        m_steps[1]->hide();
        ShowBrowserAndWait(browser);
        browser = m_browsers.Current();
        const QString plate = browser ? browser->GetVehiclePlateFormatted() : QString();
        // An empty plate is reported as an error. m_next stays 0 and step 2 is hidden, so the
        // wizard ends.
        if (plate.isEmpty()) {
            ReportStepError(QStringLiteral("frmQuoteWizardStep2"),
                            RuntimeError(0, QStringLiteral("No Vehicle record was selected.")));
            return;
        }
        txtPlate->setText(plate);
        m_next = 3;
    } catch (const RuntimeError& err) {
        ReportStepError(QStringLiteral("frmQuoteWizardStep2"), err);
    }
}

// The quote is created only when the editor host returns an editor. The forms are unloaded
// afterwards in every case, error or not, so the wizard ends here.
void QuoteWizard::Step3Go() {
    try {
        m_steps[2]->hide();
        if (mdiQuoteEd* editor = m_editors.Show())
            editor->NewQuoteGivenPlate(txtPlate->text());
    } catch (const RuntimeError& err) {
        ReportStepError(QStringLiteral("frmQuoteWizardStep3"), err);
    }
    UnloadWizardForms();
}

// `step` is the step being left. For example, Back on step 3 sets m_next to 2 and hides
// m_steps[2], so Start then runs step 2 again.
void QuoteWizard::Back(int step) {
    m_next = step - 1;
    m_steps[step - 1]->hide();
}

// Only Yes ends the wizard. No leaves the current step open as it was.
void QuoteWizard::Cancel() {
    if (MsgBox(QStringLiteral("Are you sure you want to exit the Quote Wizard?"), MsgButtons::YesNo,
               MsgIcon::Question, kCaption) == MsgAnswer::Yes)
        UnloadWizardForms();
}

// m_unloading is set first so the filter lets the rejections through unasked. m_next is set to 0
// so Start's loop ends. Steps are rejected from 3 down to 1, and any that no longer exists is
// skipped.
void QuoteWizard::UnloadWizardForms() {
    m_unloading = true;
    m_next = 0;
    for (int step = 2; step >= 0; --step)
        if (m_steps[step])
            m_steps[step]->reject();
}

// Each use of the menu command builds a new wizard on the stack. Start blocks until the wizard
// ends, and the destructor then deletes its steps. The handler holds references, so main, browsers
// and editors must outlive it.
void AttachQuoteWizard(frmQMain& main, DatabaseBrowserHost& browsers, QuoteEditorHost& editors) {
    main.SetCommandHandler(QStringLiteral("mnuQuoteWizardQMain"), [&main, &browsers, &editors] {
        QuoteWizard wizard(browsers, editors, &main);
        wizard.Start();
    });
}
