#pragma once

#include "core/InternalError.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Codes stored in a quote and its lines, with the names the program shows for them.

namespace JobStatus {
inline constexpr int Quoted = 0;
inline constexpr int Authorised = 1;
inline constexpr int Invoiced = 2;
inline constexpr int Paid = 3;
} // namespace JobStatus

// The view a line belongs to (QuoteDetail.Revision). Code 3 is not used.
namespace QuoteView {
inline constexpr int Estimate = 0;
inline constexpr int Sublet = 1;
inline constexpr int Adjustment = 2;
inline constexpr int Supplementary = 4;
} // namespace QuoteView

namespace ItemType {
inline constexpr int Part = 0;
inline constexpr int Extra = 1;
inline constexpr int Labour = 2;
// Labour kinds of databases from before rate types.
inline constexpr int RepairLabour = 3;
inline constexpr int PaintLabour = 4;
} // namespace ItemType

namespace PartAttrib {
inline constexpr int New = 0;
inline constexpr int NonGenuine = 2;
inline constexpr int SecondHand = 3;
inline constexpr int Exchange = 4;
} // namespace PartAttrib

// The four status dates of a quote record; a null QDateTime is an empty field.
struct QuoteStatusDates {
    QDateTime date;
    QDateTime authDate;
    QDateTime invoiceDate;
    QDateTime paidDate;
};

// "Quoted", "Authorised", "Invoiced", "Paid"; "" for any other code (see JobStatusFault).
QString ReturnJobStatus(int jobStatus);
// The report (-9) of a status code that is none of the four, met in the procedure; nothing for a
// valid code.
std::optional<InternalFault> JobStatusFault(const QString& procedureName, int jobStatus);
// The name of the list of quotes in a status ("Current (Estimated) Jobs" ...); "" otherwise.
QString JobStatusListName(int jobStatus);
// The record field holding a status's date ("Date", "AuthDate" ...); "" for another code.
QString ActionDateFieldName(int jobStatus);
// The date of a status: first stamped with now when setDate is true, now when the field is empty.
// Another code gives nothing (JobStatusFault "ReturnActionDate"); the caller saves the stamped
// record.
std::optional<QDateTime> ReturnActionDate(int jobStatus, QuoteStatusDates& dates, bool setDate);

bool IsValidView(int view);
// "estimate", "sublet", "adjustment", "supplementary"; "" for another code.
QString ViewName(int view);
// "Estimate", "Sublet" ...; "" for another code.
QString CapitalisedViewName(int view);
// The view's bit in the quote editor's output options; 0 for another code.
int ViewOutputBit(int view);
// s followed by the view's name; nothing for another code (see ViewFault).
std::optional<QString> AddCurrentViewNameToStr(int viewType, const QString& s);
// The report (-12) of a view code that is none of the four, met in the procedure; nothing for a
// valid one.
std::optional<InternalFault> ViewFault(const QString& procedureName, int view);
// A quote window's caption: "<vehicle> - <View> View", or "<View> View" with no vehicle.
QString QuoteWindowCaption(const QString& vehicleText, int view);

// The report an editor command makes when it needs an active quote window and finds none (-26).
InternalFault NoActiveQuoteFault(const QString& procedureName);

bool IsPartsItemType(int itemType);
bool IsLabourItemType(int itemType);
