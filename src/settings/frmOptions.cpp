/*
 * Builds and runs the Options window: six tabs of boxes laid out in the constructor, filled by
 * Form_Load from the configuration store and the quote database's Markup table, and written back
 * only when the window closes. Config boxes sit in m_configBoxes and markup boxes in
 * m_markupBoxes, keyed by stored field name, so loading and saving walk the maps instead of naming
 * each box. Rate-type buttons change the quote database at once through RateTypes, then reload the
 * list. E-mail provider profiles live in memory, read from an INI file in the program folder and
 * rewritten on close. Closing first validates; a failed check keeps the window open on the tab at
 * fault.
 */
#include "settings/frmOptions.h"

#include "core/INIProcessor.h"
#include "core/RuntimeError.h"
#include "database/ConfigStore.h"
#include "database/Database.h"
#include "database/Recordset.h"
#include "mailtransport/MailSettings.h"
#include "report/ExportFormat.h"
#include "settings/LostReasonsBox.h"
#include "settings/MailProfiles.h"
#include "settings/RateTypes.h"
#include "shell/OpenDocument.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/ProgressWindowSink.h"
#include "ui/Prompter.h"
#include "ui/ScrollableContent.h"
#include "ui/frmProgress.h"
#include "ui/modPostCodeMgr.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

namespace {

// Module name given to ReportNonCriticalError with every error this window reports.
const QString kModule = QStringLiteral("frmOption");
// Caption of the yes/no question asked during the post code lookup in ValidateOptions.
const QString kTavrin = QStringLiteral("Tavrin");
// Shown in txtPrintName for a rate type whose print name is empty; cmdNew_Click reads this exact
// text back as empty.
const QString kUndefined = QStringLiteral("Undefined");

// Stored QuoteExportFormat codes by button, e-mail service codes by button, authentication
// modes by button.
const QList<int> kExportCodes = {ExportCode::Text, ExportCode::OpenDocument,
                                 ExportCode::Spreadsheet, ExportCode::Pdf};
// Button i stores kServiceCodes[i], so SMTP (button 0) stores 2, MAPI stores 1 and Mail To stores
// 0. Loading maps a stored code back through indexOf, and a code not listed leaves no button
// checked.
const QList<int> kServiceCodes = {2, 1, 0};
// Bounds for the send time limit, shown in the box's tooltip and enforced by ValidateOptions; the
// default of 120 lies inside them.
constexpr int kMinEmailTimeLimit = 10;
constexpr int kMaxEmailTimeLimit = 3600;
// Indexed by optAuthenticationMode button id. BoxSettings turns checkedId -1 (nothing checked)
// into empty text through value().
const QStringList kAuthenticationModes = {QStringLiteral("NONE"), QStringLiteral("LOGON"),
                                          QStringLiteral("NTLM")};

// The object name matters: ValidateOptions and ReadProfiles look boxes up by name with findChild.
QLineEdit* makeBox(const QString& name, int maxLength, const QString& tip) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    box->setToolTip(tip);
    return box;
}

QPushButton* makeButton(const QString& name, const QString& text, const QString& tip) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(tip);
    return button;
}

QCheckBox* makeCheck(const QString& name, const QString& text, const QString& tip) {
    auto* check = new QCheckBox(text);
    check->setObjectName(name);
    check->setToolTip(tip);
    return check;
}

// A word-wrapped explanatory label placed under a group of boxes.
QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// Radio buttons named name0, name1, ... in an exclusive group whose ids are their indexes.
QButtonGroup* makeOptions(QWidget* owner, const QString& name,
                          const QList<std::pair<QString, QString>>& captionsAndTips,
                          QLayout* layout) {
    // Parented to `owner`, so the group is destroyed with the window. Each button's id equals its
    // index, which lets checkedId index kExportCodes, kServiceCodes and kAuthenticationModes
    // directly.
    auto* group = new QButtonGroup(owner);
    group->setObjectName(name);
    for (qsizetype i = 0; i < captionsAndTips.size(); ++i) {
        auto* button = new QRadioButton(captionsAndTips[i].first);
        button->setObjectName(name + QString::number(i));
        button->setToolTip(captionsAndTips[i].second);
        group->addButton(button, int(i));
        layout->addWidget(button);
    }
    return group;
}

// Null counts as false and any nonzero number as true, so a stored -1 ticks a box just as 1 does.
bool isTrue(const QVariant& value) {
    return !value.isNull() && value.toInt() != 0;
}

// An empty box is stored as Null rather than as empty text.
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Tries the user's locale first, so "12,5" reads as 12.5 under a comma-decimal locale. If that
// fails, the C-locale parse is used, which gives 0 for text it cannot read. Empty text gives Null.
QVariant percentage(const QString& text) {
    if (text.isEmpty())
        return {};
    bool ok = false;
    const double value = QLocale().toDouble(text, &ok);
    return ok ? QVariant(value) : QVariant(text.toDouble());
}

// The reverse of percentage(): Null shows an empty box, and any other value is written in the
// user's locale, so a load and save round-trips.
QString percentageText(const QVariant& value) {
    return value.isNull() ? QString() : QLocale().toString(value.toDouble());
}

} // namespace

// Runs Form_Load last, once every box exists, so the caller can check the outcome right after
// construction.
frmOptions::frmOptions(Context context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(std::move(context)) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options and Preferences"));
    // Deleted after a close that closeEvent accepted; ShowOptions' QPointer then reads null.
    setAttribute(Qt::WA_DeleteOnClose);

    sstOption = new QTabWidget;
    sstOption->setObjectName(QStringLiteral("sstOption"));
    // The build order fixes the tab indexes used elsewhere: 0 Business, 1 Markups, 2 Quoting, 3
    // Email, 4 Rate Types, 5 General. ValidateOptions, the tab-click hint and SelectTab callers
    // all depend on it.
    BuildBusinessTab();
    BuildMarkupTab();
    BuildQuotingTab();
    BuildEmailTab();
    BuildRateTypesTab();
    BuildGeneralTab();
    // tabBarClicked fires on every click, even on the tab already showing, so the Email hint
    // appears each time that tab is clicked.
    connect(sstOption->tabBar(), &QTabBar::tabBarClicked, this, [](int tab) {
        if (tab == 3)
            MsgBox(QStringLiteral("If you are using Outlook Express or another email client that "
                                  "supports MAPI, select 'MAPI' as your Email Serivice. If your "
                                  "email client does not support MAPI or you use web-based email "
                                  "such as Gmail set your Email Sevice to 'SMTP'. To fill in the "
                                  "SMTP Provider Settings either request them from your Internet "
                                  "Service Provider (ISP) or load one of the example profiles. "
                                  "Then enter your own username and email address details."),
                   MsgButtons::OK, MsgIcon::Information);
    });

    cmdClose = makeButton(QStringLiteral("cmdClose"), QStringLiteral("Save and E&xit"),
                          QStringLiteral("Close this form"));
    // The button goes through closeEvent, so it validates and saves exactly like closing the
    // window's frame.
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sstOption);
    layout->addLayout(buttons);
    MakeContentScrollable(this, buttons);

    // Sets m_loaded only when all database reads succeed; closeEvent skips saving otherwise.
    Form_Load();
}

frmOptions::~frmOptions() = default;

// Installed only on txtPostCodeConfig. Focus-in triggers the post code lookup, and the event still
// goes on to the base class, so nothing is filtered out.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPostCodeConfig && event->type() == QEvent::FocusIn)
        txtPostCodeConfig_GotFocus();
    return QWidget::eventFilter(watched, event);
}

// Tab indexes follow the build order in the constructor (0 Business to 5 General).
void frmOptions::SelectTab(int tab) {
    sstOption->setCurrentIndex(tab);
}

// ----------------------------------------------------------------------------------------------
// The tabs

void frmOptions::BuildBusinessTab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // `field` is the config field name used as the map key, and `name` is the object name.
    const auto add = [&](const char* field, const char* name, const char* label, int limit,
                         const char* tip) {
        QLineEdit* box = makeBox(QString::fromLatin1(name), limit, QString::fromLatin1(tip));
        form->addRow(QString::fromLatin1(label), box);
        // Lets Form_Load and SaveOptions fill and read every business box in one loop by field
        // name.
        m_configBoxes.insert(QString::fromLatin1(field), box);
        return box;
    };
    add("Organisation", "Text1", "Title", 50, "Business title/name");
    add("Address", "Text2", "Address", 255, "Business address");
    // City and post code are also kept as members, because the post code lookup and validation
    // read them directly.
    txtCityConfig = add("City", "txtCityConfig", "City/Suburb", 50, "Business city/suburb");
    txtPostCodeConfig =
        add("PostCode", "txtPostCodeConfig", "Postcode", 20, "Business post/ZIP code");
    add("PhoneNumber", "Text5", "Phone Number", 30, "Business phone");
    add("FaxNumber", "Text6", "Fax Number", 30, "Business fax");
    add("ABN", "Text9", "ABN or Registered Business Number", 20, "Business number/registration");
    form->addRow(note(QStringLiteral("The fields above are your business details as they will "
                                     "be printed on your quotations, job cards and invoices.")));
    // Watched by eventFilter, which fills an empty post code from the city on focus-in.
    txtPostCodeConfig->installEventFilter(this);
    sstOption->addTab(page, QStringLiteral("&Business Details"));
}

void frmOptions::BuildMarkupTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Each array holds the Markup table field, object name, label and tooltip, and every box
    // allows 20 characters.
    const auto frame = [&](const QString& caption, const QList<std::array<const char*, 4>>& boxes) {
        auto* group = new QGroupBox(caption);
        auto* form = new QFormLayout(group);
        for (const auto& [field, name, label, tip] : boxes) {
            QLineEdit* box = makeBox(QString::fromLatin1(name), 20, QString::fromLatin1(tip));
            form->addRow(QString::fromLatin1(label), box);
            // Kept apart from m_configBoxes because these values come from and go to the quote
            // database's Markup table, not the config store.
            m_markupBoxes.insert(QString::fromLatin1(field), box);
        }
        layout->addWidget(group);
        return group;
    };
    frame(QStringLiteral("Markup Percentages"),
          {{"NewMarkup", "txtNewMarkup", "New", "Markup% for new parts"},
           {"NonGenuineMarkup", "txtNonGenuineMarkup", "Non-Genuine",
            "Markup% for non-genuine parts"},
           {"SHandMarkup", "txtSHandMarkup", "Second Hand/\nExchange",
            "Markup% for second hand or exchange parts"}});
    layout->addWidget(note(QStringLiteral("Markup percentages specify the percentage of a part "
                                          "price that is added to the quotation total.")));
    frame(QStringLiteral("Freight Percentages"),
          {{"StandardFreight", "txtStandardFreight", "Standard", "Standard freight% on parts"},
           {"InterStateFreight", "txtInterStateFreight", "Interstate",
            "Interstate freight% on parts"}});
    layout->addWidget(note(QStringLiteral("Freight percentages specify the percentage of a part "
                                          "price that is added to cover handing and "
                                          "transportation.")));
    auto* gst = new QGroupBox(QStringLiteral("GST"));
    auto* gstLayout = new QVBoxLayout(gst);
    // GST is a config value, not a Markup field, so Form_Load and SaveOptions handle it on its
    // own; ValidateOptions still checks it with the markup boxes.
    txtGST = makeBox(QStringLiteral("txtGST"), 20,
                     QStringLiteral("Goods and Services Tax% (flat taxation rate applied across "
                                    "the board)"));
    gstLayout->addWidget(txtGST);
    gstLayout->addWidget(note(QStringLiteral("Goods and Services Tax. Added to quotation and "
                                             "invoice totals.")));
    layout->addWidget(gst);
    layout->addStretch();
    sstOption->addTab(page, QStringLiteral("&Markups"));
}

void frmOptions::BuildQuotingTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* headerFooter = new QGroupBox(QStringLiteral("Quote Header and Footer"));
    auto* form = new QFormLayout(headerFooter);
    // Also registers each box in m_configBoxes, so header, footer and invoice text load and save
    // with the business details.
    const auto add = [&](QFormLayout* into, const char* field, const char* name,
                         const QString& label, const char* tip) {
        QLineEdit* box = makeBox(QString::fromLatin1(name), 255, QString::fromLatin1(tip));
        into->addRow(label, box);
        m_configBoxes.insert(QString::fromLatin1(field), box);
    };
    add(form, "QuoteHeader", "Text3", QStringLiteral("Header"),
        "Quote header text - printed at the top of quotes");
    add(form, "QuoteFooter", "Text8", QStringLiteral("Footer"),
        "Quote footer text - printed at the bottom of quotes");
    form->addRow(note(QStringLiteral("The header and footer are printed at the top and bottom of "
                                     "every quote.")));
    spnQuoteValidDays = new QSpinBox;
    spnQuoteValidDays->setObjectName(QStringLiteral("spnQuoteValidDays"));
    // Form_Load puts in 30 when nothing is stored; a stored value outside 1 to 365 is clamped by
    // the spin box.
    spnQuoteValidDays->setRange(1, 365);
    spnQuoteValidDays->setSuffix(QStringLiteral(" days"));
    spnQuoteValidDays->setToolTip(
        QStringLiteral("How long a quote is valid for, as printed on it"));
    form->addRow(QStringLiteral("Valid for"), spnQuoteValidDays);
    layout->addWidget(headerFooter);
    auto* suggested = new QGroupBox(QStringLiteral("Suggested Items"));
    auto* suggestedForm = new QFormLayout(suggested);
    spnSuggestionShare = new QSpinBox;
    spnSuggestionShare->setObjectName(QStringLiteral("spnSuggestionShare"));
    // Defaults to 60 when nothing is stored.
    spnSuggestionShare->setRange(1, 100);
    spnSuggestionShare->setSuffix(QStringLiteral(" %"));
    spnSuggestionShare->setToolTip(QStringLiteral(
        "Suggest an item when at least this share of past quotes with a line also hold it"));
    suggestedForm->addRow(QStringLiteral("Share of quotes"), spnSuggestionShare);
    spnSuggestionMinQuotes = new QSpinBox;
    spnSuggestionMinQuotes->setObjectName(QStringLiteral("spnSuggestionMinQuotes"));
    // Defaults to 5 when nothing is stored.
    spnSuggestionMinQuotes->setRange(1, 10000);
    spnSuggestionMinQuotes->setSuffix(QStringLiteral(" quotes"));
    spnSuggestionMinQuotes->setToolTip(
        QStringLiteral("Suggest an item only when at least this many past quotes hold both"));
    suggestedForm->addRow(QStringLiteral("At least"), spnSuggestionMinQuotes);
    suggestedForm->addRow(note(QStringLiteral("The quote window suggests items usually quoted "
                                              "with a quote's lines and missing from it.")));
    layout->addWidget(suggested);
    auto* lost = new QHBoxLayout;
    spnQuoteLostDays = new QSpinBox;
    spnQuoteLostDays->setObjectName(QStringLiteral("spnQuoteLostDays"));
    // Loaded through ConfigStore::QuoteLostDays rather than the raw config hash, and saved as
    // QuoteLostDays.
    spnQuoteLostDays->setRange(1, 365);
    spnQuoteLostDays->setSuffix(QStringLiteral(" days"));
    spnQuoteLostDays->setToolTip(QStringLiteral("A quote still Quoted after this many days counts "
                                                "as lost on the dashboard"));
    auto* lostLabel = new QLabel(QStringLiteral("Quotes are &lost after"));
    lostLabel->setBuddy(spnQuoteLostDays);
    auto* lostDays = new QHBoxLayout;
    lostDays->addWidget(lostLabel);
    lostDays->addWidget(spnQuoteLostDays);
    lostDays->addStretch();
    // Gets the quote database in Form_Load, once the reads before it have succeeded.
    fraLostReasons = new LostReasonsBox;
    auto* lostColumn = new QVBoxLayout;
    lostColumn->addLayout(lostDays);
    lostColumn->addStretch();
    lost->addLayout(lostColumn);
    lost->addWidget(fraLostReasons, 1);
    layout->addLayout(lost);
    auto* invoice = new QGroupBox(QStringLiteral("Invoice Text"));
    auto* invoiceForm = new QFormLayout(invoice);
    // Empty label: the group box caption names the field.
    add(invoiceForm, "InvoiceText", "Text4", QString(),
        "Invoice text - printed at the bottom of invoices");
    invoiceForm->addRow(note(QStringLiteral("This text is printed at the bottom of every "
                                            "invoice.")));
    layout->addWidget(invoice);
    auto* thanks = new QGroupBox(QStringLiteral("Payment Thankyou Note Text"));
    auto* thanksLayout = new QVBoxLayout(thanks);
    // Saved as PaymentThankyouText, stored as Null when empty.
    txtThankyouNotes = new QPlainTextEdit;
    txtThankyouNotes->setObjectName(QStringLiteral("txtThankyouNotes"));
    txtThankyouNotes->setToolTip(QStringLiteral("Text printed on payment thankyou notes to "
                                                "clients after settlement"));
    thanksLayout->addWidget(txtThankyouNotes);
    thanksLayout->addWidget(note(QStringLiteral("This text is printed on the thankyou note sent "
                                                "to a client once a job is paid.")));
    layout->addWidget(thanks);
    sstOption->addTab(page, QStringLiteral("&Quoting"));
}

void frmOptions::BuildEmailTab() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* formats = new QGroupBox(QStringLiteral("File Format for Emailed Reports"));
    auto* formatsLayout = new QVBoxLayout(formats);
    QList<std::pair<QString, QString>> formatButtons;
    // Buttons follow kExportCodes order, so button i stores kExportCodes[i]; only the text format
    // gets its own tooltip.
    for (int code : kExportCodes) {
        const ExportFormat format = ExportFormat::fromSetting(code);
        formatButtons.append(
            {format.optionText,
             code == ExportCode::Text
                 ? QStringLiteral("Email quotes and other reports in text format (recommended)")
                 : QStringLiteral("Email quotes and other reports as %1 (%2)")
                       .arg(format.mailName, format.extension)});
    }
    optQuoteExportFormat =
        makeOptions(this, QStringLiteral("optQuoteExportFormat"), formatButtons, formatsLayout);
    layout->addWidget(formats, 0, 0);

    auto* service = new QGroupBox(QStringLiteral("Email Service"));
    auto* serviceLayout = new QVBoxLayout(service);
    optEmailService = makeOptions(
        this, QStringLiteral("optEmailService"),
        {{QStringLiteral("&SMTP"), QStringLiteral("Uses the SMTP email service, configured below")},
         {QStringLiteral("&MAPI"), QStringLiteral("Uses the MAPI email service")},
         {QStringLiteral("Mail &To"), QStringLiteral("Uses the MailTo email service")}},
        serviceLayout);
    // Hidden but still in the group with id 2, so a stored service code 0 checks it on load and
    // saving then writes 0 again.
    optEmailService->button(2)->hide();
    // idToggled fires for the button turned off as well as the one turned on; UpdateProviderFrame
    // reads checkedId afresh each time, so both calls agree.
    connect(optEmailService, &QButtonGroup::idToggled, this, [this] { UpdateProviderFrame(); });
    layout->addWidget(service, 0, 1);

    frmSMTPServerProfile = new QGroupBox(QStringLiteral("Email Provider Settings"));
    frmSMTPServerProfile->setObjectName(QStringLiteral("frmSMTPServerProfile"));
    auto* form = new QFormLayout(frmSMTPServerProfile);
    cmbProfile = new QComboBox;
    cmbProfile->setObjectName(QStringLiteral("cmbProfile"));
    // Editable without insertion: a typed name is not added to the list by the combo box, but Save
    // Profile uses the typed text and RefreshProfileList then lists the new profile.
    cmbProfile->setEditable(true);
    cmbProfile->setInsertPolicy(QComboBox::NoInsert);
    cmbProfile->setToolTip(QStringLiteral("Select the profile for your emaiol provider and click "
                                          "the Load Profile button"));
    auto* load = makeButton(QStringLiteral("cmdLoadProfile"), QStringLiteral("&Load Profile"),
                            QStringLiteral("Load the currently selected profile"));
    auto* save = makeButton(QStringLiteral("cmdSaveProfile"), QStringLiteral("S&ave Profile"),
                            QStringLiteral("Save the currently selected profile"));
    auto* browse = makeButton(QStringLiteral("cmdBrowse"), QStringLiteral("..."),
                              QStringLiteral("Open the email providers file"));
    // Width capped at twice the button height, keeping the "..." button narrow.
    browse->setMaximumWidth(browse->sizeHint().height() * 2);
    connect(load, &QPushButton::clicked, this, &frmOptions::cmdLoadProfile_Click);
    connect(save, &QPushButton::clicked, this, &frmOptions::cmdSaveProfile_Click);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The file may not exist yet; ReadProfiles leaves it for the first close to write.
        OpenDocument(QDir(m_context.ProgramFolder).filePath(kMailProfilesFileName));
    });
    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(cmbProfile, 1);
    profileRow->addWidget(load);
    profileRow->addWidget(save);
    auto* profileLabel = new QLabel(QStringLiteral("Profile"));
    profileLabel->setBuddy(cmbProfile);
    form->addRow(profileLabel, profileRow);

    lstProtocol = new QListWidget;
    lstProtocol->setObjectName(QStringLiteral("lstProtocol"));
    lstProtocol->setToolTip(QStringLiteral("Your email server protocol"));
    lstProtocol->setAccessibleName(QStringLiteral("Protocol"));
    lstProtocol->addItem(QStringLiteral("SMTP"));
    // The only protocol offered; the list is two rows high. ShowSettings selects the stored
    // protocol only on an exact match, otherwise none, and BoxSettings then reads empty text.
    lstProtocol->setMaximumHeight(lstProtocol->sizeHintForRow(0) * 2);
    form->addRow(QStringLiteral("Protocol"), lstProtocol);
    txtUserName = makeBox(QStringLiteral("txtUserName"), 255,
                          QStringLiteral("The user name of your email account, e.g. jsmith"));
    form->addRow(QStringLiteral("User Name"), txtUserName);
    txtEmailAddress =
        makeBox(QStringLiteral("txtEmailAddress"), 255, QStringLiteral("Full email address"));
    form->addRow(QStringLiteral("Email Address"), txtEmailAddress);
    txtDisplayName = makeBox(QStringLiteral("txtDisplayName"), 255,
                             QStringLiteral("The name your clients see on your email, e.g. "
                                            "Smith Panel Works"));
    form->addRow(QStringLiteral("Display Name"), txtDisplayName);
    txtServerName = makeBox(QStringLiteral("txtServerName"), 255,
                            QStringLiteral("Your outgoing (SMTP) mail server, e.g. "
                                           "smtp.example.com. Click the browse (...) button for "
                                           "more."));
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(txtServerName, 1);
    serverRow->addWidget(browse);
    auto* serverLabel = new QLabel(QStringLiteral("Server Address"));
    serverLabel->setBuddy(txtServerName);
    form->addRow(serverLabel, serverRow);
    txtPortNumber =
        makeBox(QStringLiteral("txtPortNumber"), 255, QStringLiteral("SMTP port number"));
    form->addRow(QStringLiteral("Port Number"), txtPortNumber);
    chkUseSSL = makeCheck(QStringLiteral("chkUseSSL"), QStringLiteral("&On"),
                          QStringLiteral("SSL security settings  (recommended that you leave this "
                                         "box checked)"));
    chkUseSSL->setAccessibleName(QStringLiteral("SSL"));
    form->addRow(QStringLiteral("SSL"), chkUseSSL);
    chkUseTLS = makeCheck(QStringLiteral("chkUseTLS"), QStringLiteral("&On"),
                          QStringLiteral("TLS security settings  (recommended that you leave this "
                                         "box checked)"));
    chkUseTLS->setAccessibleName(QStringLiteral("TLS"));
    form->addRow(QStringLiteral("TLS"), chkUseTLS);
    auto* authentication = new QHBoxLayout;
    optAuthenticationMode =
        makeOptions(this, QStringLiteral("optAuthenticationMode"),
                    {{QStringLiteral("&NONE"), QStringLiteral("No authentication to be used")},
                     {QStringLiteral("&LOGON"),
                      QStringLiteral("Use LOGON authenication mode for HTTP email providers")},
                     {QStringLiteral("&NTLM"),
                      QStringLiteral("Use NTLM authenication mode for HTTP email providers")}},
                    authentication);
    // NONE is checked by default; ShowSettings changes it only when the stored mode matches one of
    // kAuthenticationModes.
    optAuthenticationMode->button(0)->setChecked(true);
    form->addRow(QStringLiteral("Authentication\nMode"), authentication);
    txtTrustedCertificateFile = makeBox(
        QStringLiteral("txtTrustedCertificateFile"), 32767,
        QStringLiteral("A certificate authority file (PEM) to trust for your own mail server, "
                       "besides the certificates the computer trusts; leave empty otherwise"));
    auto* browseCertificate =
        makeButton(QStringLiteral("cmdBrowseCertificate"), QStringLiteral("..."),
                   QStringLiteral("Choose the certificate authority file"));
    browseCertificate->setMaximumWidth(browseCertificate->sizeHint().height() * 2);
    browseCertificate->setAccessibleName(QStringLiteral("Choose Certificate"));
    connect(browseCertificate, &QPushButton::clicked, this, [this] {
        const QString chosen = Prompter::instance().openFileName(
            QStringLiteral("Certificate Authority File"), txtTrustedCertificateFile->text(),
            QStringLiteral("Certificates (*.pem *.crt *.cer);;All Files (*)"));
        // An empty result (the dialog cancelled) leaves the box unchanged.
        if (!chosen.isEmpty())
            txtTrustedCertificateFile->setText(QDir::toNativeSeparators(chosen));
    });
    auto* certificateRow = new QHBoxLayout;
    certificateRow->addWidget(txtTrustedCertificateFile, 1);
    certificateRow->addWidget(browseCertificate);
    auto* certificateLabel = new QLabel(QStringLiteral("Trusted Certificate"));
    certificateLabel->setBuddy(txtTrustedCertificateFile);
    form->addRow(certificateLabel, certificateRow);
    // Four characters fit the largest allowed value, 3600; ValidateOptions checks the range.
    txtEmailTimeLimit = makeBox(QStringLiteral("txtEmailTimeLimit"), 4,
                                QStringLiteral("The longest a send may take, in seconds (%1 to %2)")
                                    .arg(kMinEmailTimeLimit)
                                    .arg(kMaxEmailTimeLimit));
    auto* timeLimitLabel = new QLabel(QStringLiteral("Send Time Limit"));
    timeLimitLabel->setBuddy(txtEmailTimeLimit);
    form->addRow(timeLimitLabel, txtEmailTimeLimit);
    form->addRow(note(QStringLiteral("Tip: contact your ISP (Internet Service Provider) for the "
                                     "values above. if there is no pre-existing profile")));
    // Spans both columns beneath the format and service groups.
    layout->addWidget(frmSMTPServerProfile, 1, 0, 1, 2);
    sstOption->addTab(page, QStringLiteral("&Email"));
}

void frmOptions::BuildRateTypesTab() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    dblRateTypes = new QListWidget;
    dblRateTypes->setObjectName(QStringLiteral("dblRateTypes"));
    dblRateTypes->setAccessibleName(QStringLiteral("Rate Types"));
    // Both mouse clicks and current-row changes (keyboard included) refresh the print name and
    // move buttons; clicking the current item runs dblRateTypes_Click again.
    connect(dblRateTypes, &QListWidget::itemClicked, this, [this] { dblRateTypes_Click(); });
    connect(dblRateTypes, &QListWidget::currentRowChanged, this, [this] { dblRateTypes_Click(); });
    // The list spans rows 0 to 5 beside the buttons, and row 5 takes the spare height.
    layout->addWidget(dblRateTypes, 0, 0, 6, 1);
    layout->setRowStretch(5, 1);

    const auto button = [&](const char* name, const char* text, const char* tip, int row,
                            void (frmOptions::*slot)()) {
        QPushButton* b = makeButton(QString::fromLatin1(name), QString::fromLatin1(text),
                                    QString::fromLatin1(tip));
        connect(b, &QPushButton::clicked, this, slot);
        layout->addWidget(b, row, 1);
        return b;
    };
    button("cmdNew", "&New", "Create new rate type", 0, &frmOptions::cmdNew_Click);
    button("cmdEdit", "&Edit", "Edit selected rate type", 1, &frmOptions::cmdEdit_Click);
    button("cmdDelete", "De&lete", "Delete selected rate type", 2, &frmOptions::cmdDelete_Click);
    cmdMoveUp = makeButton(QStringLiteral("cmdMoveUp"), QStringLiteral("Move &Up"),
                           QStringLiteral("Move rate type up in list"));
    connect(cmdMoveUp, &QPushButton::clicked, this,
            [this] { MoveRateType(-1, QStringLiteral("cmdMoveUp_Click:ErrorHandler")); });
    layout->addWidget(cmdMoveUp, 3, 1);
    cmdMoveDown = makeButton(QStringLiteral("cmdMoveDown"), QStringLiteral("Move &Down"),
                             QStringLiteral("Move rate type down in list"));
    connect(cmdMoveDown, &QPushButton::clicked, this,
            [this] { MoveRateType(1, QStringLiteral("cmdMoveDown_Click:ErrorHandler")); });
    layout->addWidget(cmdMoveDown, 4, 1);

    auto* printNameLabel = new QLabel(QStringLiteral("Print Rate Type On Quotes and Invoices As"));
    layout->addWidget(printNameLabel, 6, 0, 1, 2);
    // Print names may be up to 50 characters; cmdSet_Click stores the text for the selected rate
    // type.
    txtPrintName = makeBox(QStringLiteral("txtPrintName"), 50, QString());
    printNameLabel->setBuddy(txtPrintName);
    layout->addWidget(txtPrintName, 7, 0);
    button("cmdSet", "&Set",
           "Set the text to be displayed on quotes and invoices for the selected rate type", 7,
           &frmOptions::cmdSet_Click);
    layout->addWidget(note(QStringLiteral("The Rate Types list contains all of the different "
                                          "categories of rates for the Database Browser Rate "
                                          "tab. You can move a rate type up and down to change "
                                          "its output position on printed quotes.")),
                      8, 0, 1, 2);
    sstOption->addTab(page, QStringLiteral("&Rate Types"));
}

void frmOptions::BuildGeneralTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* database = new QGroupBox(QStringLiteral("Database Settings"));
    auto* databaseLayout = new QVBoxLayout(database);
    chkCompactDatabaseOnStartup = makeCheck(
        QStringLiteral("chkCompactDatabaseOnStartup"),
        QStringLiteral("Automatically &compact Tavrin database on Open (minimises size on disk)"),
        QStringLiteral("Automatically compact the last used Tavrin database on startup to "
                       "minimise database size and increase performance"));
    databaseLayout->addWidget(chkCompactDatabaseOnStartup);
    layout->addWidget(database);

    auto* report = new QGroupBox(QStringLiteral("Report Settings"));
    auto* reportLayout = new QGridLayout(report);
    chkDisplayUnits = makeCheck(
        QStringLiteral("chkDisplayUnits"),
        QStringLiteral("In output quotes and invoices, &use \"Units\" instead of \"Hours\" in "
                       "labour sub-headings"),
        QStringLiteral("In output quotes and invoices, use \"Units\" instead of \"Hours\" in "
                       "labour item sub-headings (i.e. in repairs and remove and replace "
                       "sections)"));
    reportLayout->addWidget(chkDisplayUnits, 0, 0, 1, 2);
    reportLayout->addWidget(note(QStringLiteral("Heading on output quotes and invoices for ABN or "
                                                "Registered Business Number")),
                            1, 0, 1, 2);
    // Saved at once by its Set button and again by SaveOptions on close.
    txtRBNHeading = makeBox(QStringLiteral("txtRBNHeading"), 32, QString());
    reportLayout->addWidget(txtRBNHeading, 2, 0);
    auto* setHeading = makeButton(QStringLiteral("cmdSetRBNHeading"), QStringLiteral("&Set"),
                                  QStringLiteral("Set the ABN / Registered Business Number "
                                                 "heading"));
    connect(setHeading, &QPushButton::clicked, this, &frmOptions::cmdSetRBN_Click);
    reportLayout->addWidget(setHeading, 2, 1);
    layout->addWidget(report);

    auto* editor = new QGroupBox(QStringLiteral("Quote Editor Settings"));
    auto* editorLayout = new QVBoxLayout(editor);
    chkShowRecordsReturned = makeCheck(
        QStringLiteral("chkShowRecordsReturned"),
        QStringLiteral("Display the &total number of quote records in the database when "
                       "clicking Open"),
        QStringLiteral("Display the total number of quote records in the database when clicking "
                       "on File | Open or on the Open button"));
    chkWarningBeforeDeleteQuoteDetail =
        makeCheck(QStringLiteral("chkWarningBeforeDeleteQuoteDetail"),
                  QStringLiteral("Display a &warning before deleting rows from the Assessment of "
                                 "Work Grid"),
                  QStringLiteral("Display a warning before deleting all selected rows in the "
                                 "Assessment of Work Grid"));
    auto* reenable = makeButton(QStringLiteral("cmdReenableAllPopupHelp"),
                                QStringLiteral("&Reenable popup help dialogs"),
                                QStringLiteral("Show again every help dialog that was turned "
                                               "off"));
    // Writes the re-enabled flags straight away and ticks the matching boxes.
    connect(reenable, &QPushButton::clicked, this, &frmOptions::cmdReenableAllPopupHelp_Click);
    editorLayout->addWidget(chkShowRecordsReturned);
    editorLayout->addWidget(chkWarningBeforeDeleteQuoteDetail);
    editorLayout->addWidget(reenable, 0, Qt::AlignLeft);
    layout->addWidget(editor);

    auto* browser = new QGroupBox(QStringLiteral("Database Browser Settings"));
    auto* browserLayout = new QVBoxLayout(browser);
    auto* insurance = new QGroupBox(QStringLiteral("Additional Fields to Include when "
                                                   "Auto-filling Vehicle Insurance Details"));
    auto* insuranceLayout = new QVBoxLayout(insurance);
    // The two insurer boxes are packed into one stored number by ConfigStore::Pack and unpacked on
    // load.
    chkAddInsurerABN =
        makeCheck(QStringLiteral("chkAddInsurerABN"), QStringLiteral("Insurers &ABN"),
                  QStringLiteral("Add ABN to Vehicle Insurance Details when "
                                 "selecting a vehicle Insurance Provider"));
    chkAddInsurerPostalAddress = makeCheck(
        QStringLiteral("chkAddInsurerPostalAddress"), QStringLiteral("Insurers &Postal Address"),
        QStringLiteral("Add Postal Address to Vehicle Insurance Details when selecting "
                       "a vehicle Insurance Provider"));
    insuranceLayout->addWidget(chkAddInsurerABN);
    insuranceLayout->addWidget(chkAddInsurerPostalAddress);
    browserLayout->addWidget(insurance);
    layout->addWidget(browser);
    layout->addStretch();
    sstOption->addTab(page, QStringLiteral("&General"));
}

// ----------------------------------------------------------------------------------------------
// Loading

void frmOptions::Form_Load() {
    try {
        // One read of the config store; a field absent from the hash reads as an invalid QVariant,
        // which shows as empty text.
        const QHash<QString, QVariant> config = ConfigStore(*m_context.ConfigDB).Values();
        for (auto it = m_configBoxes.cbegin(); it != m_configBoxes.cend(); ++it)
            it.value()->setText(config.value(it.key()).toString());
        // Remembered so ValidateOptions runs the post code lookup only when the user changed the
        // post code.
        m_loadedPostCode = txtPostCodeConfig->text();
        txtGST->setText(percentageText(config.value(QStringLiteral("GST"))));
        const QVariant validDays = config.value(QStringLiteral("QuoteValidDays"));
        // Null means never saved: 30 days is shown, and saving stores it.
        spnQuoteValidDays->setValue(validDays.isNull() ? 30 : validDays.toInt());
        const QVariant share = config.value(QStringLiteral("SuggestionShare"));
        spnSuggestionShare->setValue(share.isNull() ? 60 : share.toInt());
        const QVariant minimum = config.value(QStringLiteral("SuggestionMinQuotes"));
        spnSuggestionMinQuotes->setValue(minimum.isNull() ? 5 : minimum.toInt());
        // Goes through the dedicated accessor rather than the hash.
        spnQuoteLostDays->setValue(ConfigStore(*m_context.ConfigDB).QuoteLostDays());
        txtThankyouNotes->setPlainText(
            config.value(QStringLiteral("PaymentThankyouText")).toString());
        // A stored code not found in kExportCodes gives -1, and then the first button (text) is
        // checked.
        const qsizetype format =
            kExportCodes.indexOf(config.value(QStringLiteral("QuoteExportFormat")).toInt());
        optQuoteExportFormat->button(format < 0 ? 0 : int(format))->setChecked(true);

        // Only the first Markup record is read; with no record every markup box stays empty.
        Recordset markup =
            m_context.QuoteDB->OpenRecordset(QStringLiteral("Markup"), RecordsetType::Table);
        for (auto it = m_markupBoxes.cbegin(); it != m_markupBoxes.cend(); ++it)
            it.value()->setText(markup.IsEOF() ? QString()
                                               : percentageText(markup.Fields(it.key()).Value()));
        markup.Close();
        // Loads the rate type list with nothing selected.
        RefreshRateTypes(0);
        fraLostReasons->SetDatabase(m_context.QuoteDB.get());
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("Form_Load:ErrorHandler"));
        return;
    }
    // Runs only after the database reads succeeded; m_loaded is set last so that any earlier
    // return counts as not loaded.
    ReadProfiles();
    LoadCheckBoxValues();
    m_loaded = true;
}

void frmOptions::ReadProfiles() {
    const QString path = QDir(m_context.ProgramFolder).filePath(kMailProfilesFileName);
    // A folder without the file has no profiles yet; saving writes it.
    if (QFile::exists(path)) {
        // Fills m_profiles in memory; buttons and Form_Unload work on this copy.
        const INIResult read = modINIProcessor::ReadINIFile(m_profiles, path);
        if (!read.ok()) {
            ReportNonCriticalError(
                kModule,
                RuntimeError(read.Error, QStringLiteral("Error reading .INI file '") +
                                             kMailProfilesFileName +
                                             QStringLiteral("'. Check its syntax")),
                QString());
            // The profiles stay out of use and the file as it is, so it can be mended.
            for (const char* name : {"cmbProfile", "cmdLoadProfile", "cmdSaveProfile"})
                findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(false);
            // m_profilesRead stays false, so Form_Unload does not rewrite the unreadable file.
            return;
        }
        // A warning is shown, but the profiles are still used.
        if (!read.Warning.isEmpty())
            MsgBox(read.Warning, MsgButtons::OK, MsgIcon::Information, kINIWarningCaption);
    }
    // Also set when the file is absent, so closing writes a new profiles file.
    m_profilesRead = true;
    RefreshProfileList();
    // Also shown when the file is absent, since no sections were read.
    if (m_profiles.Sections().isEmpty())
        MsgBox(QStringLiteral("Information: no sections found in email providers database."),
               MsgButtons::OK, MsgIcon::Information);
}

void frmOptions::LoadCheckBoxValues() {
    try {
        // Reads the config store again instead of reusing Form_Load's hash.
        const QHash<QString, QVariant> config = ConfigStore(*m_context.ConfigDB).Values();
        const auto value = [&config](const char* field) {
            return config.value(QString::fromLatin1(field));
        };
        chkCompactDatabaseOnStartup->setChecked(isTrue(value("CompactDatabaseOnStartup")));
        chkDisplayUnits->setChecked(isTrue(value("DisplayHeadingUnitsInReports")));
        chkShowRecordsReturned->setChecked(isTrue(value("DisplayRecordsReturned")));
        chkWarningBeforeDeleteQuoteDetail->setChecked(
            isTrue(value("DisplayWarningBeforeQuoteDetailDelete")));
        const ConfigStore::InsuranceFields insurance =
            ConfigStore::Unpack(value("AdditionalVehicleInsuranceFields").toInt());
        chkAddInsurerABN->setChecked(insurance.abn);
        chkAddInsurerPostalAddress->setChecked(insurance.postalAddress);
        // Only non-empty text is shown; an empty stored heading leaves the box as built.
        if (const QString heading = value("RBNHeading").toString(); !heading.isEmpty())
            txtRBNHeading->setText(heading);

        MailSettings settings;
        settings.Protocol = value("Protocol").toString();
        settings.UserName = value("UserName").toString();
        settings.EmailAddress = value("EmailAddress").toString();
        settings.DisplayName = value("DisplayName").toString();
        settings.ServerName = value("ServerName").toString();
        settings.PortNumber = value("PortNumber").toString();
        settings.UseSSL = isTrue(value("UseSSL"));
        settings.UseTLS = isTrue(value("UseTLS"));
        settings.AuthenticationMode = value("AuthenticationMode").toString();
        ShowSettings(settings);
        txtTrustedCertificateFile->setText(value("TrustedCertificateFile").toString());
        // 120 seconds when nothing is stored; any stored number is shown as it is and checked only
        // on close.
        txtEmailTimeLimit->setText(value("EmailTimeLimit").isNull()
                                       ? QStringLiteral("120")
                                       : QString::number(value("EmailTimeLimit").toInt()));
        // An unlisted code checks no service button; the provider frame is then disabled, and
        // saving stores code 0 through kServiceCodes.value(-1, 0).
        const qsizetype service = kServiceCodes.indexOf(value("EmailServiceType").toInt());
        if (service >= 0)
            optEmailService->button(int(service))->setChecked(true);
        // Needed when no button was checked above, because then idToggled never fired to set the
        // frame's state.
        UpdateProviderFrame();
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("SetCheckBoxValues:ErrorHandler"));
    }
}

// ----------------------------------------------------------------------------------------------
// Saving

void frmOptions::closeEvent(QCloseEvent* event) {
    // Closes without saving when the window never loaded or has already saved; otherwise
    // Form_Unload decides. m_saved keeps a second close from saving again.
    if (!m_loaded || m_saved || Form_Unload()) {
        m_saved = true;
        QWidget::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open so the user can correct the field that validation
    // pointed to.
    event->ignore();
}

bool frmOptions::Form_Unload() {
    // The callback may be empty, so it is tested before it is called. During shutdown validation
    // is skipped, so no message boxes appear and the values are saved as typed.
    const bool shuttingDown = m_context.IsShuttingDown && m_context.IsShuttingDown();
    if (!shuttingDown && !ValidateOptions())
        return false;
    try {
        // A save failure is reported, but the window still closes (true is returned).
        SaveOptions();
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("Form_Unload:UpdateOptionsError"));
    }
    // Profiles are written only when they were read, or when the file did not exist; an unreadable
    // file is left alone.
    if (m_profilesRead) {
        const INIResult written = modINIProcessor::WriteINIFile(
            m_profiles, QDir(m_context.ProgramFolder).filePath(kMailProfilesFileName));
        if (!written.ok())
            Report(RuntimeError(written.Error, written.Description),
                   QStringLiteral("Form_Unload:UpdateOptionsError"));
    }
    return true;
}

bool frmOptions::ValidateOptions() {
    // Names must match the object names given in BuildMarkupTab and to txtGST.
    for (const char* name : {"txtNewMarkup", "txtNonGenuineMarkup", "txtSHandMarkup",
                             "txtStandardFreight", "txtInterStateFreight", "txtGST"}) {
        // The first bad percentage switches to the Markups tab (index 1) and stops the check.
        if (!ValidatePercentageField(findChild<QLineEdit*>(QString::fromLatin1(name)))) {
            sstOption->setCurrentIndex(1);
            return false;
        }
    }
    bool limitOk = false;
    // Trimmed, so " 60 " passes; "5" fails the minimum of 10, and "abc" fails because the parse
    // does not succeed.
    const int limit = txtEmailTimeLimit->text().trimmed().toInt(&limitOk);
    if (!limitOk || limit < kMinEmailTimeLimit || limit > kMaxEmailTimeLimit) {
        MsgBox(QStringLiteral("The send time limit must be a whole number of seconds from %1 to "
                              "%2.")
                   .arg(kMinEmailTimeLimit)
                   .arg(kMaxEmailTimeLimit),
               MsgButtons::OK, MsgIcon::Warning);
        // Email tab, with focus in the bad box.
        sstOption->setCurrentIndex(3);
        txtEmailTimeLimit->setFocus();
        return false;
    }
    // Checked on the Business tab (index 0).
    if (!ValidatePostCodeField(txtPostCodeConfig)) {
        sstOption->setCurrentIndex(0);
        return false;
    }
    // Runs only when the post code changed since loading. The lookup result replaces the box, and
    // its callback asks a yes/no question built by ChangeQuestionText and reports whether the user
    // said yes.
    if (txtPostCodeConfig->text() != m_loadedPostCode) {
        try {
            const QString city = txtCityConfig->text();
            const QString postCode = txtPostCodeConfig->text();
            txtPostCodeConfig->setText(
                modPostCodeMgr(*m_context.QuoteDB)
                    .LookupPostCode(city, postCode, false, [&](const QString& stored) {
                        return MsgBox(modPostCodeMgr::ChangeQuestionText(city, stored, postCode),
                                      MsgButtons::YesNo, MsgIcon::Question,
                                      kTavrin) == MsgAnswer::Yes;
                    }));
        } catch (const RuntimeError& err) {
            // A failed lookup is reported but does not stop the close.
            Report(err, QStringLiteral("Form_Unload:UpdateOptionsError"));
        }
    }
    return true;
}

void frmOptions::SaveOptions() {
    // The whole config is gathered into one hash and handed to ConfigStore::Save in a single call,
    // together with the markup values for the quote database.
    QHash<QString, QVariant> config;
    const auto set = [&config](const char* field, const QVariant& value) {
        config.insert(QString::fromLatin1(field), value);
    };
    // Every business and quoting box, with empty text saved as Null.
    for (auto it = m_configBoxes.cbegin(); it != m_configBoxes.cend(); ++it)
        config.insert(it.key(), textOrNull(it.value()->text()));
    set("GST", percentage(txtGST->text()));
    set("QuoteValidDays", spnQuoteValidDays->value());
    set("SuggestionShare", spnSuggestionShare->value());
    set("SuggestionMinQuotes", spnSuggestionMinQuotes->value());
    set("QuoteLostDays", spnQuoteLostDays->value());
    set("PaymentThankyouText", textOrNull(txtThankyouNotes->toPlainText()));
    set("QuoteExportFormat", kExportCodes.value(optQuoteExportFormat->checkedId(), 2));
    set("CompactDatabaseOnStartup", chkCompactDatabaseOnStartup->isChecked());
    set("DisplayRecordsReturned", chkShowRecordsReturned->isChecked());
    set("DisplayWarningBeforeQuoteDetailDelete", chkWarningBeforeDeleteQuoteDetail->isChecked());
    set("DisplayHeadingUnitsInReports", chkDisplayUnits->isChecked());
    set("AdditionalVehicleInsuranceFields",
        ConfigStore::Pack(
            {chkAddInsurerABN->isChecked(), chkAddInsurerPostalAddress->isChecked()}));
    set("RBNHeading", txtRBNHeading->text());
    set("EmailServiceType", kServiceCodes.value(optEmailService->checkedId(), 0));
    const MailSettings mail = BoxSettings();
    set("Protocol", mail.Protocol);
    set("UserName", mail.UserName);
    set("EmailAddress", mail.EmailAddress);
    set("DisplayName", mail.DisplayName);
    set("ServerName", mail.ServerName);
    set("PortNumber", mail.PortNumber);
    set("UseSSL", mail.UseSSL);
    set("UseTLS", mail.UseTLS);
    // An empty mode means no authentication button was checked, and then no mode goes into the
    // hash.
    if (!mail.AuthenticationMode.isEmpty())
        set("AuthenticationMode", mail.AuthenticationMode);
    set("TrustedCertificateFile", txtTrustedCertificateFile->text().trimmed());
    // toInt gives 0 for unreadable text, so only a positive limit is stored; during shutdown, when
    // validation is skipped, a bad entry is simply left out.
    if (const int limit = txtEmailTimeLimit->text().trimmed().toInt(); limit > 0)
        set("EmailTimeLimit", limit);

    // Empty markup boxes go to the Markup table as Null.
    QHash<QString, QVariant> markup;
    for (auto it = m_markupBoxes.cbegin(); it != m_markupBoxes.cend(); ++it)
        markup.insert(it.key(), percentage(it.value()->text()));
    ConfigStore(*m_context.ConfigDB).Save(config, *m_context.QuoteDB, markup);
}

// ----------------------------------------------------------------------------------------------
// E-mail settings and profiles

MailSettings frmOptions::BoxSettings() const {
    MailSettings settings;
    // No current protocol item gives an empty protocol.
    settings.Protocol = lstProtocol->currentItem() ? lstProtocol->currentItem()->text() : QString();
    settings.UserName = txtUserName->text();
    settings.EmailAddress = txtEmailAddress->text();
    settings.DisplayName = txtDisplayName->text();
    settings.ServerName = txtServerName->text();
    settings.PortNumber = txtPortNumber->text();
    settings.UseSSL = chkUseSSL->isChecked();
    settings.UseTLS = chkUseTLS->isChecked();
    // checkedId -1 reads as empty text through value().
    settings.AuthenticationMode = kAuthenticationModes.value(optAuthenticationMode->checkedId());
    return settings;
}

void frmOptions::ShowSettings(const MailSettings& settings) {
    // Exact match only; with no match the selection is cleared.
    const QList<QListWidgetItem*> protocol =
        lstProtocol->findItems(settings.Protocol, Qt::MatchExactly);
    lstProtocol->setCurrentItem(protocol.isEmpty() ? nullptr : protocol.first());
    txtUserName->setText(settings.UserName);
    txtEmailAddress->setText(settings.EmailAddress);
    txtDisplayName->setText(settings.DisplayName);
    txtServerName->setText(settings.ServerName);
    txtPortNumber->setText(settings.PortNumber);
    chkUseSSL->setChecked(settings.UseSSL);
    chkUseTLS->setChecked(settings.UseTLS);
    // An unknown or empty stored mode leaves the current radio button as it was.
    if (const qsizetype mode = kAuthenticationModes.indexOf(settings.AuthenticationMode); mode >= 0)
        optAuthenticationMode->button(int(mode))->setChecked(true);
}

void frmOptions::cmdLoadProfile_Click() {
    // Starts from the values now in the boxes; the messages from Load are shown before the
    // resulting settings fill the boxes.
    MailSettings settings = BoxSettings();
    for (const ProfileMessage& message :
         MailProfiles::Load(m_profiles, cmbProfile->currentText(), settings))
        MsgBox(message.text, MsgButtons::OK, message.icon, message.caption);
    ShowSettings(settings);
}

void frmOptions::cmdSaveProfile_Click() {
    const QString name = cmbProfile->currentText();
    // Changes only the in-memory profiles; Form_Unload writes them to the file.
    const QList<ProfileMessage> messages = MailProfiles::Save(m_profiles, name, BoxSettings());
    // The refresh clears the combo box, so the saved name is put back afterwards.
    RefreshProfileList();
    cmbProfile->setCurrentText(name);
    for (const ProfileMessage& message : messages)
        MsgBox(message.text, MsgButtons::OK, message.icon, message.caption);
}

void frmOptions::RefreshProfileList() {
    // Kept across clear(), so typed text that is not yet a profile survives the refresh.
    const QString current = cmbProfile->currentText();
    cmbProfile->clear();
    cmbProfile->addItems(m_profiles.GetSectionNames());
    cmbProfile->setCurrentText(current);
}

void frmOptions::UpdateProviderFrame() {
    // The provider boxes apply only to SMTP (button 0); MAPI, Mail To or no choice disables them.
    frmSMTPServerProfile->setEnabled(optEmailService->checkedId() == 0);
}

void frmOptions::txtPostCodeConfig_GotFocus() {
    // Runs only when the post code is empty and a quote database is open; the lookup then goes by
    // city alone, with no question callback.
    if (!txtPostCodeConfig->text().isEmpty() || !m_context.QuoteDB)
        return;
    try {
        txtPostCodeConfig->setText(modPostCodeMgr(*m_context.QuoteDB)
                                       .LookupPostCode(txtCityConfig->text(), QString(), true, {}));
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("txtPostCodeConfig_GotFocus:ErrorHandler"));
    }
}

void frmOptions::cmdSetRBN_Click() {
    try {
        // Stores only the heading, straight away, without waiting for the close.
        ConfigStore(*m_context.ConfigDB).Save(QStringLiteral("RBNHeading"), txtRBNHeading->text());
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("cmdSetRBN_Click:ErrorHandler"));
    }
}

void frmOptions::cmdReenableAllPopupHelp_Click() {
    try {
        // All four flags go in one save call.
        ConfigStore(*m_context.ConfigDB)
            .Save({{QStringLiteral("ShowAutoCompactDialog"), true},
                   {QStringLiteral("ShowMultiSelectDialog"), true},
                   {QStringLiteral("DisplayRecordsReturned"), true},
                   {QStringLiteral("DisplayWarningBeforeQuoteDetailDelete"), true}});
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("cmdReenableAllPopupHelp_Click:ErrorHandler"));
        // On failure the boxes are left untouched and no confirmation is shown.
        return;
    }
    // Ticked so that closing the window, which saves these two from the check boxes, does not turn
    // them off again.
    chkShowRecordsReturned->setChecked(true);
    chkWarningBeforeDeleteQuoteDetail->setChecked(true);
    MsgBox(QStringLiteral("All popup help dialogs enabled."), MsgButtons::OK, MsgIcon::Information);
}

// ----------------------------------------------------------------------------------------------
// Rate types

void frmOptions::RefreshRateTypes(qint32 select) {
    // Stops currentRowChanged from firing for each row while the list is rebuilt;
    // dblRateTypes_Click runs once at the end instead.
    const QSignalBlocker blocker(dblRateTypes);
    dblRateTypes->clear();
    for (const RateTypes::Entry& entry : RateTypes(*m_context.QuoteDB).List()) {
        auto* item = new QListWidgetItem(entry.name, dblRateTypes);
        // The key and print name are cached on the item, so a selection needs no database read to
        // show them.
        item->setData(Qt::UserRole, entry.id);
        item->setData(Qt::UserRole + 1, entry.printName);
        // When no entry has the key `select`, no row is current and both move buttons are
        // disabled.
        if (entry.id == select)
            dblRateTypes->setCurrentItem(item);
    }
    dblRateTypes_Click();
}

qint32 frmOptions::CurrentRateType() const {
    const QListWidgetItem* item = dblRateTypes->currentItem();
    // 0 means nothing is selected; the rate-type buttons return early on 0.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool frmOptions::IsFirstRateType() const {
    // currentRow is -1 with nothing selected; callers check for a current item first.
    return dblRateTypes->currentRow() == 0;
}

bool frmOptions::IsLastRateType() const {
    return dblRateTypes->currentRow() == dblRateTypes->count() - 1;
}

// Called for each selection and after each reload. With a current item, it asks the quote database
// to store an empty print name in place of a Null one, then shows the cached print name. It always
// resets the move buttons.
void frmOptions::dblRateTypes_Click() {
    const QListWidgetItem* item = dblRateTypes->currentItem();
    if (item) {
        try {
            RateTypes(*m_context.QuoteDB).ClearNullPrintName(item->data(Qt::UserRole).toInt());
        } catch (const RuntimeError& err) {
            Report(err, QStringLiteral("dblRateTypes_Click:ErrorHandler"));
        }
        const QString printName = item->data(Qt::UserRole + 1).toString();
        // An empty print name shows as "Undefined", the text cmdNew_Click reads back as empty.
        txtPrintName->setText(printName.isEmpty() ? kUndefined : printName);
    }
    // Up is disabled on the first row and Down on the last, so Move is not offered toward a
    // missing neighbour.
    cmdMoveUp->setEnabled(item && !IsFirstRateType());
    cmdMoveDown->setEnabled(item && !IsLastRateType());
}

void frmOptions::cmdSet_Click() {
    const qint32 id = CurrentRateType();
    if (!id)
        return;
    try {
        // The shown name lets RateTypes detect that another workstation renamed, reordered or
        // deleted the type; false means nothing was written.
        if (!RateTypes(*m_context.QuoteDB)
                 .SetPrintName(id, dblRateTypes->currentItem()->text(), txtPrintName->text())) {
            RateTypesChangedElsewhere();
            return;
        }
        // Updates the cached print name so reselecting the row shows the new text without a
        // reload.
        dblRateTypes->currentItem()->setData(Qt::UserRole + 1, txtPrintName->text());
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("cmdSet_Click:ErrorHandler"));
    }
}

QString frmOptions::AskRateTypeName(const QString& prompt, const QString& current) {
    RateTypes types(*m_context.QuoteDB);
    QString suggestion = current;
    // Asks until the user gives a name that does not exist yet (letter case ignored) or gives up;
    // after a duplicate, the typed name is offered again for editing.
    for (;;) {
        const std::optional<QString> name =
            Prompter::instance().input(prompt, kProgramCaption, suggestion);
        // Cancel and an empty entry both return empty text, which every caller treats as
        // cancelling.
        if (!name || name->isEmpty())
            return {};
        if (!types.Exists(*name))
            return *name;
        MsgBox(QStringLiteral("The Rate Type name '") + *name +
                   QStringLiteral("' already exists. Please enter a unique Rate Type name."),
               MsgButtons::OK, MsgIcon::Information);
        suggestion = *name;
    }
}

void frmOptions::cmdNew_Click() {
    try {
        const QString name = AskRateTypeName(QStringLiteral("Enter new Rate Type name"), QString());
        if (name.isEmpty())
            return;
        // The new type takes the print name currently in the box, usually that of the selected
        // type; "Undefined" becomes empty.
        const QString printName =
            txtPrintName->text() == kUndefined ? QString() : txtPrintName->text();
        // Add returns the new key, and the list reloads with that type selected.
        RefreshRateTypes(RateTypes(*m_context.QuoteDB).Add(name, printName));
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("cmdNew_Click:ErrorHandler"));
    }
}

void frmOptions::cmdEdit_Click() {
    const qint32 id = CurrentRateType();
    if (!id)
        return;
    try {
        const QString name = AskRateTypeName(QStringLiteral("Edit Rate Type name"),
                                             dblRateTypes->currentItem()->text());
        if (name.isEmpty())
            return;
        // The name as shown before the edit; false means the type changed elsewhere.
        if (!RateTypes(*m_context.QuoteDB).Rename(id, dblRateTypes->currentItem()->text(), name)) {
            RateTypesChangedElsewhere();
            return;
        }
        // Reload with the renamed type still selected.
        RefreshRateTypes(id);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("cmdEdit_Click:ErrorHandler"));
    }
}

void frmOptions::cmdDelete_Click() {
    const qint32 id = CurrentRateType();
    if (!id)
        return;
    // Taken before the reload so the confirmation can name the deleted type.
    const QString name = dblRateTypes->currentItem()->text();
    try {
        if (!RateTypes(*m_context.QuoteDB).Delete(id, name)) {
            RateTypesChangedElsewhere();
            return;
        }
        RefreshRateTypes(0);
        // Selecting row 0 fires currentRowChanged, which refreshes the print name and move
        // buttons; with an empty list the box is cleared instead.
        if (dblRateTypes->count() > 0)
            dblRateTypes->setCurrentRow(0);
        else
            txtPrintName->clear();
        MsgBox(QStringLiteral("Rate Type '") + name + QStringLiteral("' deleted."), MsgButtons::OK,
               MsgIcon::Information);
    } catch (const RuntimeError& err) {
        Report(err, QStringLiteral("cmdDelete_Click:ErrorHandler"));
    }
}

void frmOptions::MoveRateType(int direction, const QString& handler) {
    // The confirmation comes before the selection check, so it is asked even when no row is
    // selected.
    if (MsgBox(QStringLiteral("Note: this may take more than 5 minutes to complete if you have "
                              "done more than 1000 quotes. Continue?"),
               MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    const qint32 id = CurrentRateType();
    if (!id)
        return;
    try {
        // Two progress windows: one follows the tables, the other the chunks of quote lines.
        ProgressWindowSink progress(this);
        ProgressWindowSink records(this);
        const qint32 moved = RateTypes(*m_context.QuoteDB)
                                 .Move(id, dblRateTypes->currentItem()->text(), direction,
                                       m_context.QuoteDB->Name(), &progress, &records);
        if (moved == RateTypes::kChangedElsewhere) {
            RateTypesChangedElsewhere();
            return;
        }
        // Move returns the moved type's new key, or 0 when there is no neighbour. Moving the type
        // at key 3 up might return 2, and selecting 2 keeps the moved name highlighted; on 0 the
        // old key is selected again.
        RefreshRateTypes(moved ? moved : id);
    } catch (const RuntimeError& err) {
        Report(err, handler);
        // A failed move leaves the database as it was, so the list reloads on the original key.
        RefreshRateTypes(id);
    }
}

void frmOptions::RateTypesChangedElsewhere() {
    MsgBox(RateTypes::ChangedElsewhereText(), MsgButtons::OK, MsgIcon::Warning);
    // The key chosen may stand for another type now: nothing stays chosen.
    RefreshRateTypes(0);
    // No row is current after the reload, so the print name box is cleared and the move buttons
    // disabled.
    txtPrintName->clear();
    dblRateTypes_Click();
}

// Sends every error from this window to ReportNonCriticalError under kModule, with the handler
// name given by the caller.
void frmOptions::Report(const RuntimeError& err, const QString& handler) {
    ReportNonCriticalError(kModule, err, handler);
}
