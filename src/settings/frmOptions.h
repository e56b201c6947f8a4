#pragma once

#include "core/INIMatrix.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Database;
class LostReasonsBox;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class RuntimeError;
struct MailSettings;

// "Options and Preferences": the business details, markups and GST, the texts printed on the
// documents, when quotes count as lost and the reasons offered for them, the e-mail service and
// SMTP account with its named profiles, the rate types and their print order, and the general
// preferences. Closing it ("Save and Exit") checks the percentages and the post code and saves
// everything, one transaction per database; a failed check keeps it open with the box to mend
// focused.
class frmOptions : public QWidget {
    Q_OBJECT
public:
    struct Context {
        std::shared_ptr<Database> ConfigDB;
        std::shared_ptr<Database> QuoteDB;
        QString ProgramFolder; // holds the e-mail providers file
        std::function<bool()> IsShuttingDown;
    };

    explicit frmOptions(Context context, QWidget* parent = nullptr);
    ~frmOptions() override;

    // False when loading failed (reported); the window then closes itself.
    bool IsLoaded() const { return m_loaded; }
    void SelectTab(int tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildBusinessTab();
    void BuildMarkupTab();
    void BuildQuotingTab();
    void BuildEmailTab();
    void BuildRateTypesTab();
    void BuildGeneralTab();

    void Form_Load();
    void ReadProfiles();
    void LoadCheckBoxValues();
    // Checks and saves; false keeps the window open.
    bool Form_Unload();
    bool ValidateOptions();
    void SaveOptions();

    MailSettings BoxSettings() const;
    void ShowSettings(const MailSettings& settings);
    void cmdLoadProfile_Click();
    void cmdSaveProfile_Click();
    void RefreshProfileList();
    void UpdateProviderFrame();
    void txtPostCodeConfig_GotFocus();
    void cmdSetRBN_Click();
    void cmdReenableAllPopupHelp_Click();

    void RefreshRateTypes(qint32 select);
    void dblRateTypes_Click();
    qint32 CurrentRateType() const;
    bool IsFirstRateType() const;
    bool IsLastRateType() const;
    void cmdSet_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void MoveRateType(int direction, const QString& handler);
    // Another workstation changed the rate types since the list was shown: says so and shows
    // them again.
    void RateTypesChangedElsewhere();
    // Asks for a rate type name until it is new; empty when the user gives none.
    QString AskRateTypeName(const QString& prompt, const QString& current);

    void Report(const RuntimeError& err, const QString& handler);

    Context m_context;
    bool m_loaded = false;
    bool m_saved = false;
    INIMatrix m_profiles;
    bool m_profilesRead = false;
    QString m_loadedPostCode;
    QHash<QString, QLineEdit*> m_configBoxes; // Config field -> box
    QHash<QString, QLineEdit*> m_markupBoxes; // Markup field -> box

    QTabWidget* sstOption = nullptr;
    QPushButton* cmdClose = nullptr;
    QLineEdit* txtCityConfig = nullptr;
    QLineEdit* txtPostCodeConfig = nullptr;
    QLineEdit* txtGST = nullptr;
    QSpinBox* spnQuoteValidDays = nullptr;
    QSpinBox* spnSuggestionShare = nullptr;
    QSpinBox* spnSuggestionMinQuotes = nullptr;
    QSpinBox* spnQuoteLostDays = nullptr;
    LostReasonsBox* fraLostReasons = nullptr;
    QPlainTextEdit* txtThankyouNotes = nullptr;

    QButtonGroup* optQuoteExportFormat = nullptr;
    QButtonGroup* optEmailService = nullptr;
    QButtonGroup* optAuthenticationMode = nullptr;
    QGroupBox* frmSMTPServerProfile = nullptr;
    QComboBox* cmbProfile = nullptr;
    QListWidget* lstProtocol = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtEmailAddress = nullptr;
    QLineEdit* txtDisplayName = nullptr;
    QLineEdit* txtServerName = nullptr;
    QLineEdit* txtPortNumber = nullptr;
    QCheckBox* chkUseSSL = nullptr;
    QCheckBox* chkUseTLS = nullptr;
    QLineEdit* txtTrustedCertificateFile = nullptr;
    QLineEdit* txtEmailTimeLimit = nullptr;

    QListWidget* dblRateTypes = nullptr;
    QLineEdit* txtPrintName = nullptr;
    QPushButton* cmdMoveUp = nullptr;
    QPushButton* cmdMoveDown = nullptr;

    QCheckBox* chkCompactDatabaseOnStartup = nullptr;
    QCheckBox* chkDisplayUnits = nullptr;
    QLineEdit* txtRBNHeading = nullptr;
    QCheckBox* chkShowRecordsReturned = nullptr;
    QCheckBox* chkWarningBeforeDeleteQuoteDetail = nullptr;
    QCheckBox* chkAddInsurerABN = nullptr;
    QCheckBox* chkAddInsurerPostalAddress = nullptr;
};
