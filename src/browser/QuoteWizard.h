#pragma once

#include "browser/DatabaseBrowserHost.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QDialog;
class QLineEdit;
class QWidget;
class frmBrowse;
class frmQMain;
class QuoteEditorHost;

// The quote wizard: three small modal steps that let the user pick or create a client and then
// a vehicle in the database browser, and open the quote editor on a new quote for the vehicle's
// plate. The steps are the dialogs "frmQuoteWizardStep1" to "frmQuoteWizardStep3", shown modally
// one at a time: each Go hides its step before the browser or the next step opens, Back returns
// to the step before, and Cancel (after a question) ends the wizard.
class QuoteWizard : public QObject {
    Q_OBJECT
public:
    QuoteWizard(DatabaseBrowserHost& browsers, QuoteEditorHost& editors, QWidget* parent);
    ~QuoteWizard() override;

    // Runs the wizard; returns when it has ended, with its steps and the browser unloaded.
    void Start();

    bool NewClientSelected() const;
    bool NewVehicleSelected() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* BuildStep(int step, const QString& caption, const QString& heading);
    void Step1Go();
    void Step2Go();
    void Step3Go();
    void Back(int step);
    void Cancel();
    void UnloadWizardForms();
    // Opens the browser on a tab, optionally on a new record; null when it is not there or
    // refused the tab.
    frmBrowse* PrepareBrowser(int tab, bool newRecord);
    // Shows the browser in normal mode and waits, letting events run, until it hides itself.
    void ShowBrowserAndWait(frmBrowse* browser);

    DatabaseBrowserHost& m_browsers;
    QuoteEditorHost& m_editors;
    QPointer<QWidget> m_parent;
    QPointer<QDialog> m_steps[3];
    QCheckBox* chkAutoCreateClient = nullptr;
    QCheckBox* chkAutoCreateVehicle = nullptr;
    QLineEdit* txtClientFirstName = nullptr;
    QLineEdit* txtClientLastName = nullptr;
    QLineEdit* txtPlate = nullptr;
    QString m_clientName; // the chosen client's formatted name, typed as the vehicle's owner
    bool m_step2Loaded = false;
    int m_next = 0; // the step to show once the present one is hidden; 0 ends the wizard
    bool m_unloading = false;
};

// Attaches Tools > Quote Wizard to the main window.
void AttachQuoteWizard(frmQMain& main, DatabaseBrowserHost& browsers, QuoteEditorHost& editors);
