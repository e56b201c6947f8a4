/*
 * Checks a charge item's boxes in a fixed order and stops at the first one refused, so later
 * checks and messages are skipped. Zero amounts are warned about last, each needing the user's
 * confirmation.
 */
#include "catalogue/ChargeItemChecks.h"

#include "core/RegionalRules.h"
#include "ui/FieldChecks.h"
#include "ui/Prompter.h"

#include <QLineEdit>

namespace ChargeItemChecks {

namespace {

const QString kTavrin = QStringLiteral("Tavrin");

// Only the Cancel answer refuses. Any other answer counts as the user accepting the zero.
bool ZeroConfirmed(const QString& text) {
    return MsgBox(text, MsgButtons::OKCancel, MsgIcon::Warning, kTavrin) != MsgAnswer::Cancel;
}

} // namespace

bool PartBoxesAccepted(const QString& name, QLineEdit* cost, QLineEdit* quantity) {
    if (!ValidateCurrencyField(cost, false) || !ValidateNumericField(quantity))
        return false;
    // This runs only after both boxes have passed their format checks, so a refused format reports
    // its own message and never reaches this one.
    if (name.isEmpty() || cost->text().isEmpty() || quantity->text().isEmpty()) {
        MsgBox(QStringLiteral("You must enter a name, cost/rate, quantity/hours and item type."),
               MsgButtons::OK, MsgIcon::Information, kTavrin);
        return false;
    }
    if (!ValidateNotNegativeField(
            quantity, QStringLiteral(" is not a valid quantity: a quantity cannot be negative.")))
        return false;
    // A cost text that does not read as an amount counts as 0 here and is put to the user as a
    // zero cost.
    const Currency amount = ReadCurrencyAmount(cost->text()).value_or(Currency());
    return amount != Currency() ||
           ZeroConfirmed(QStringLiteral("Warning: you are proceeding with cost = 0."));
}

bool LabourBoxesValid(const QString& description, QLineEdit* rate, QLineEdit* hours) {
    if (!ValidateCurrencyField(rate, false) || !ValidateNumericField(hours))
        return false;
    if (description.isEmpty() || hours->text().isEmpty() || rate->text().isEmpty()) {
        MsgBox(QStringLiteral("You must enter a description, hours and rate."), MsgButtons::OK,
               MsgIcon::Information, kTavrin);
        return false;
    }
    // The validator's result is compared with 0 because it is not a bool. Any non-zero value means
    // the hours passed.
    return ValidateNotNegativeField(
               hours,
               QStringLiteral(" is not a valid number of hours: hours cannot be negative.")) != 0;
}

// The rate is confirmed before the hours. If the user refuses a zero rate, false is returned and
// the hours are not asked about.
bool LabourZeroesConfirmed(QLineEdit* rate, QLineEdit* hours) {
    if (ReadCurrencyAmount(rate->text()).value_or(Currency()) == Currency() &&
        !ZeroConfirmed(QStringLiteral("Warning: you are proceeding with rate = 0.")))
        return false;
    // Hours that do not read as a number count as 0 and need the same confirmation.
    return ReadNumber(hours->text()).value_or(0) != 0 ||
           ZeroConfirmed(QStringLiteral("Warning: you are proceeding with hours = 0."));
}

} // namespace ChargeItemChecks
