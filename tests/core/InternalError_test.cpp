/*
 * Tests InternalErrorName, which maps negative internal error codes to names. Listed codes give
 * their name, while gaps such as -19, -33 and -42, positive codes and the lowest long give
 * "Unspecified internal error number"; zero gets a message of its own.
 */
#include "core/InternalError.h"

#include <QList>
#include <gtest/gtest.h>

TEST(InternalErrorName, NamesTheListedCodes) {
    // -5 and -6 share one name, and -1 and -41 bracket the listed range.
    const QList<std::pair<long, QString>> cases = {
        {0, "internal error trapped but error number 'INTERNAL_ERROR_NONE' indicates no error (?)"},
        {-1, "INTERNAL_ERROR_WRITING_QUOTEDETAIL_RECORD"},
        {-5, "INTERNAL_ERROR_INVALID_ITEMTYPE"},
        {-6, "INTERNAL_ERROR_INVALID_ITEMTYPE"},
        {-18, "INTERNAL_ERROR_ALREADY_INITIALISED"},
        {-19, "Unspecified internal error number"},
        {-20, "INTERNAL_ERROR_EXPECTED_SELECTED_ITEMS_COUNT_GT_0"},
        {-32, "INTERNAL_ERROR_EXPECTED_AND_OR_OPERATOR"},
        {-33, "Unspecified internal error number"},
        {-34, "INTERNAL_ERROR_QUOTEID_NULL_OR_ZERO"},
        {-41, "INTERNAL_ERROR_PARTSLIST_DESC_NOT_FOUND"},
        {-42, "Unspecified internal error number"},
        {1, "Unspecified internal error number"},
        {-2147483647L - 1, "Unspecified internal error number"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(InternalErrorName(code), name) << code;
}
