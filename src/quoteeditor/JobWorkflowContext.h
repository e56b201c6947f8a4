#pragma once

#include "printing/PrintCrystalReport.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Database;
class QLabel;
class QWidget;

// Sends a document of the job workflow by e-mail: exports the template to a file and mails it.
// Takes the calling window, the template's path, the selection formula, the report kind named in
// the e-mail ("JobCard", "Invoice", "PartsList", "PaidNote"), the data-file binding and the
// status panel; gives the report status (3 completed, 5 cancelled, -1 stopped waiting, -2
// failed). It shows its own messages.
using EmailReportFunction = std::function<int(
    QWidget* callingForm, const QString& reportFileName, const QString& selectionFormula,
    const QString& reportKind, const QList<DataFileRange>& dataFiles, QLabel* statusPanel)>;

// What the job workflow works with, handed over by the program when a command runs.
struct JobWorkflowContext {
    std::shared_ptr<Database> QuoteDB;
    std::shared_ptr<Database> ConfigDB; // may be null: no export format set
    QString QuoteDBName;
    QString ConfigDBName;
    // Empty: e-mail is not set up, and the "&Email" destination sends nothing.
    EmailReportFunction EmailReport;
    // Opens the options window on a tab (0 business details) and returns once it is closed;
    // empty: no options window to offer.
    std::function<void(int tab)> ShowOptionsTab;
};
