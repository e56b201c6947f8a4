/*
 * Maps the integer codes of job status, quote view and item type to shown names, record field
 * names, output bits and internal-error reports. The status and view functions each switch over
 * the same four codes and give an empty string, nothing or 0 for any other code. The fault
 * builders decide validity from those results, so ReturnJobStatus and IsValidView are the tests
 * the reports rest on. ReturnActionDate reaches a status's date through a pointer into the
 * caller's record and may stamp it there.
 */
#include "core/QuoteCodes.h"

#include "core/Clock.h"
#include "core/TextRules.h"

namespace {

// The module name every fault built here reports.
const QString kEditorModule = QStringLiteral("mdiQuoteEd");

// Returns a pointer into the caller's struct so ReturnActionDate can stamp the field in place;
// null for any code but the four.
QDateTime* dateField(QuoteStatusDates& dates, int jobStatus) {
    switch (jobStatus) {
    case JobStatus::Quoted:
        return &dates.date;
    case JobStatus::Authorised:
        return &dates.authDate;
    case JobStatus::Invoiced:
        return &dates.invoiceDate;
    case JobStatus::Paid:
        return &dates.paidDate;
    default:
        return nullptr;
    }
}

} // namespace

QString ReturnJobStatus(int jobStatus) {
    switch (jobStatus) {
    case JobStatus::Quoted:
        return QStringLiteral("Quoted");
    case JobStatus::Authorised:
        return QStringLiteral("Authorised");
    case JobStatus::Invoiced:
        return QStringLiteral("Invoiced");
    case JobStatus::Paid:
        return QStringLiteral("Paid");
    default:
        return QString();
    }
}

std::optional<InternalFault> JobStatusFault(const QString& procedureName, int jobStatus) {
    // Validity comes from the name being non-empty, so a new status is only valid once
    // ReturnJobStatus names it.
    if (!ReturnJobStatus(jobStatus).isEmpty())
        return std::nullopt;
    // Module, procedure, message and error code, with the bad code appended: status 7 ends the
    // message with "value = 7".
    return InternalFault{kEditorModule, procedureName,
                         QStringLiteral("argument 'JobStatus' refers to a status other than "
                                        "quoted, authorised, invoiced or paid - value = ") +
                             QString::number(jobStatus),
                         InternalError::INVALID_JOBSTATUS};
}

QString JobStatusListName(int jobStatus) {
    switch (jobStatus) {
    case JobStatus::Quoted:
        return QStringLiteral("Current (Estimated) Jobs");
    case JobStatus::Authorised:
        return QStringLiteral("Current (Authorised) Jobs");
    case JobStatus::Invoiced:
        return QStringLiteral("Outstanding (Invoiced) Accounts");
    case JobStatus::Paid:
        return QStringLiteral("Paid Accounts");
    default:
        return QString();
    }
}

QString ActionDateFieldName(int jobStatus) {
    switch (jobStatus) {
    case JobStatus::Quoted:
        return QStringLiteral("Date");
    case JobStatus::Authorised:
        return QStringLiteral("AuthDate");
    case JobStatus::Invoiced:
        return QStringLiteral("InvoiceDate");
    case JobStatus::Paid:
        return QStringLiteral("PaidDate");
    default:
        return QString();
    }
}

std::optional<QDateTime> ReturnActionDate(int jobStatus, QuoteStatusDates& dates, bool setDate) {
    QDateTime* field = dateField(dates, jobStatus);
    if (!field)
        return std::nullopt;
    // The stamp is written before the read, so with setDate the returned date is the new stamp.
    if (setDate)
        *field = Clock::now();
    // An empty field gives the current time but stays null in the record; only setDate writes it.
    return field->isValid() ? *field : Clock::now();
}

bool IsValidView(int view) {
    // Code 3 gives false, as does every code outside the four.
    return view == QuoteView::Estimate || view == QuoteView::Sublet ||
           view == QuoteView::Adjustment || view == QuoteView::Supplementary;
}

QString ViewName(int view) {
    switch (view) {
    case QuoteView::Estimate:
        return QStringLiteral("estimate");
    case QuoteView::Sublet:
        return QStringLiteral("sublet");
    case QuoteView::Adjustment:
        return QStringLiteral("adjustment");
    case QuoteView::Supplementary:
        return QStringLiteral("supplementary");
    default:
        return QString();
    }
}

QString CapitalisedViewName(int view) {
    return CapitaliseWords(ViewName(view));
}

// Each view has its own bit, so several views fit in one mask: estimate with sublet is 1 | 2 = 3.
int ViewOutputBit(int view) {
    switch (view) {
    case QuoteView::Estimate:
        return 1;
    case QuoteView::Sublet:
        return 2;
    case QuoteView::Adjustment:
        return 4;
    case QuoteView::Supplementary:
        return 8;
    default:
        return 0;
    }
}

// Gives nothing rather than s alone for a bad code, leaving the caller to report ViewFault.
std::optional<QString> AddCurrentViewNameToStr(int viewType, const QString& s) {
    if (!IsValidView(viewType))
        return std::nullopt;
    return s + ViewName(viewType);
}

std::optional<InternalFault> ViewFault(const QString& procedureName, int view) {
    if (IsValidView(view))
        return std::nullopt;
    return InternalFault{
        kEditorModule, procedureName,
        QStringLiteral(
            "argument 'ViewType' refers to an invalid quote detail revision - value = ") +
            QString::number(view),
        InternalError::INVALID_QUOTEDETAIL_REVISION};
}

QString QuoteWindowCaption(const QString& vehicleText, int view) {
    // The vehicle text is trimmed, so "  Ute " with view 2 gives "Ute - Adjustment View" and an
    // all-blank vehicle gives no dash.
    QString caption = vehicleText.trimmed();
    if (!caption.isEmpty())
        caption += QStringLiteral(" - ");
    return caption + CapitalisedViewName(view) + QStringLiteral(" View");
}

InternalFault NoActiveQuoteFault(const QString& procedureName) {
    return {kEditorModule, procedureName,
            QStringLiteral("an active quote was expected, but not found"),
            InternalError::NO_ACTIVE_QUOTE};
}

bool IsPartsItemType(int itemType) {
    return itemType == ItemType::Part || itemType == ItemType::Extra;
}

// Codes 3 and 4 count as labour together with 2.
bool IsLabourItemType(int itemType) {
    return itemType == ItemType::Labour || itemType == ItemType::RepairLabour ||
           itemType == ItemType::PaintLabour;
}
