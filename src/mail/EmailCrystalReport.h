#pragma once

#include "mail/EmailTexts.h"
#include "mail/MailSession.h"
#include "printing/PrintCrystalReport.h"

#include <QList>
#include <QString>

class QLabel;
class QWidget;
class frmQuote;
class mdiQuoteEd;

// One document to mail: the template run to a file in the configured export format and sent,
// with any further files, by the configured service.
struct EmailReportRequest {
    QWidget* CallingForm = nullptr; // none: nothing to mail
    QString ReportFileName;         // the template's path
    QString SelectionFormula;
    QString ReportKind; // "Quote", "JobCard", "Invoice", "PartsList" or "PaidNote"
    // Further files, ";"-separated; receives the export file in front.
    QString Attachments;
    QList<DataFileRange> DataFiles;
    MailedQuote Quote;
    QLabel* StatusPanel = nullptr; // optional
};

// Exports the document to the program folder as kind + quote number + extension, hands it to the
// service (SMTP, the desktop mail client or a mail link) and removes the export file again, except
// for the desktop mail client, which reads it after this returns. Returns the run's outcome (3
// exported, 5, -1 or -2 as PrintCrystalReport gives them); -2 when it stopped before the export.
int EmailCrystalReport(const MailSession& session, EmailReportRequest& request);

// The quote number, owner and vehicle the quote window shows.
MailedQuote MailedQuoteOf(const frmQuote& quote);

// The job workflow's "&Email" destination: mails the document of the editor's active quote (none
// when `editor` is null).
int EmailJobDocument(const MailSession& session, const mdiQuoteEd* editor, QWidget* callingForm,
                     const QString& reportFileName, const QString& selectionFormula,
                     const QString& reportKind, const QList<DataFileRange>& dataFiles,
                     QLabel* statusPanel = nullptr);
