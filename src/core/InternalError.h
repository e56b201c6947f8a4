#pragma once

#include <QString>

// Codes of broken internal rules, detected by the program's own checks (never by a run-time
// error). They are reported with ReportInternalError.
namespace InternalError {
constexpr long NONE = 0;
constexpr long WRITING_QUOTEDETAIL_RECORD = -1;
constexpr long FINDFIRST_QUOTEDETAILID_FAILED = -2;
constexpr long NULL_NAME = -3;
constexpr long NULL_DESCRIPTION = -4;
constexpr long INVALID_ITEMTYPE = -5;
constexpr long INVALID_ITEMTYPE_2 = -6;
constexpr long FILENAME_IS_EMPTY_STRING = -7;
constexpr long INVALID_RATETYPE = -8;
constexpr long INVALID_JOBSTATUS = -9;
constexpr long SEARCH_FIRST_QUOTE_FASTSEL_FIELD = -10;
constexpr long BUILD_QUOTE_FASTSEL_LIST = -11;
constexpr long INVALID_QUOTEDETAIL_REVISION = -12;
constexpr long FINDFIRST_CLIENTID_FAILED = -13;
constexpr long UPDATE_CONFIGDB_FAILED = -14;
constexpr long UPDATE_TAVRINDB_FAILED = -15;
constexpr long INVALID_FRAMEINDEX = -16;
constexpr long NOT_INITIALISED = -17;
constexpr long ALREADY_INITIALISED = -18;
// A field that cannot be changed because the database is not updatable.
constexpr long FIELD_NOT_UPDATABLE = -19;
constexpr long EXPECTED_SELECTED_ITEMS_COUNT_GT_0 = -20;
constexpr long EXPECTED_DELETED_ITEMS_COUNT_GT_0 = -21;
constexpr long NON_TEXT_FIELD_ALLOWZEROLENGTH_TRUE = -22;
constexpr long DBGRID_SELBOOKMARKS_COUNT_EQ_0 = -23;
constexpr long DBGRID_EMPTY = -24;
constexpr long EXPECTED_QUOTE_STATUS_NE_QUOTED = -25;
constexpr long NO_ACTIVE_QUOTE = -26;
constexpr long QUOTEID_NOT_FOUND = -27;
constexpr long INVALID_BOOKMARK_IN_GRID_SELBOOKMARKS = -28;
constexpr long RECORD_CORRUPTED = -29;
constexpr long FINDFIRST_TARGET_RECORD_FAILED = -30;
constexpr long PRINT_QUOTE_NO_SECTIONS_SPECIFIED = -31;
constexpr long EXPECTED_AND_OR_OPERATOR = -32;
// The query builder met a logical operator where it expected a comparison.
constexpr long UNEXPECTED_LOGICAL_OPERATOR = -33;
constexpr long QUOTEID_NULL_OR_ZERO = -34;
constexpr long DELETEFILE_FAILED = -35;
constexpr long COPYFILE_FAILED = -36;
constexpr long MOVEFILE_FAILED = -37;
constexpr long RENAMEFILE_FAILED = -38;
constexpr long COMPACT_FAILED = -39;
constexpr long RATETYPEID_NOT_FOUND = -40;
constexpr long PARTSLIST_DESC_NOT_FOUND = -41;
} // namespace InternalError

// A broken internal rule found by code below the windows: returned to the window, which reports it
// with ReportInternalError.
struct InternalFault {
    QString moduleName;
    QString procedureName;
    QString details;
    long code = InternalError::NONE;

    bool operator==(const InternalFault&) const = default;
};

// The name of an internal error code as the error reports show it.
QString InternalErrorName(long code);
