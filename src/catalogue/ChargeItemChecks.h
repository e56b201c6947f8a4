#pragma once

#include <QString>

class QLineEdit;

// The checks of a charge item's boxes before its line is written, as the charge-item dialogs
// make them on OK and the quote grid's entry row on Enter: the same order, the same messages
// (caption "Tavrin"). A refused box is emptied and takes the focus.
namespace ChargeItemChecks {

// A part or extra: the cost an amount and the quantity a number, a name, cost and quantity given,
// the quantity not negative, and a cost of 0 confirmed. True when the line may be written.
bool PartBoxesAccepted(const QString& name, QLineEdit* cost, QLineEdit* quantity);

// Labour: the rate an amount and the hours a number, a description, hours and rate given, the
// hours not negative. True when they pass.
bool LabourBoxesValid(const QString& description, QLineEdit* rate, QLineEdit* hours);
// Labour after its rate type is known: a rate of 0 and hours of 0 confirmed.
bool LabourZeroesConfirmed(QLineEdit* rate, QLineEdit* hours);

} // namespace ChargeItemChecks
