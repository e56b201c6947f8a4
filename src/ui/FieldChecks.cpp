/*
 * Checks of a box's text that read it with the program's regional readers and share one refusal
 * path: warn through MsgBox, clear the box, refocus it and return kFalse. Every check except the
 * currency one accepts an empty box. PopulateBodyTypeList refills a combo with the body-type names
 * while keeping the text it showed.
 */
#include "ui/FieldChecks.h"

#include "core/ProgramBoolean.h"
#include "core/RegionalRules.h"
#include "core/TextRules.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kCaption = QStringLiteral("Tavrin");

void warn(const QString& text) {
    MsgBox(text, MsgButtons::OK, MsgIcon::Warning, kCaption);
}

QString quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The warning quotes the text before the box is cleared, as in "'abc' is not a valid number.".
int refuse(QLineEdit* box, const QString& message) {
    warn(quoted(box->text()) + message);
    box->clear();
    box->setFocus();
    return kFalse;
}

} // namespace

int ValidateCurrencyField(QLineEdit* box, bool reformat) {
    const QString text = box->text();
    if (text.isEmpty() || text == QLatin1String("$")) {
        box->setText(QStringLiteral("$0.00"));
        return kTrue;
    }
    // Without reformat, an accepted amount is left as typed.
    if (const auto amount = ReadCurrencyAmount(text)) {
        if (reformat)
            box->setText(FormatCurrency(*amount));
        return kTrue;
    }
    return refuse(box, QStringLiteral(" is not a valid currency amount.\n"
                                      "Example of a valid amount: 30,123.45"));
}

int ValidateCurrencyField(QLineEdit* box) {
    return ValidateCurrencyField(box, true);
}

int ValidateNumericField(QLineEdit* box) {
    if (box->text().isEmpty() || ReadNumber(box->text()))
        return kTrue;
    return refuse(box, QStringLiteral(" is not a valid number."));
}

// The caller's string itself is cleared, since there is no box to refocus.
int ValidateNumericText(QString& text) {
    if (text.isEmpty() || ReadNumber(text))
        return kTrue;
    warn(quoted(text) + QStringLiteral(" is not a valid number."));
    text.clear();
    return kFalse;
}

int ValidateNotNegativeField(QLineEdit* box, const QString& reason) {
    // Only a readable value below zero is refused: "-5" fails, while "abc" and an empty box pass.
    if (const auto value = ReadNumber(box->text()); value && *value < 0)
        return refuse(box, reason);
    return kTrue;
}

int ValidatePercentageField(QLineEdit* box) {
    if (box->text().isEmpty())
        return kTrue;
    // Any readable number up to 100 passes, so "-20" and "100" pass while "100.5" fails.
    if (const auto value = ReadNumber(box->text()); value && *value <= 100.0)
        return kTrue;
    return refuse(box, QStringLiteral(" is not a valid percentage."));
}

int ValidateDateField(QLineEdit* box) {
    if (box->text().isEmpty() || ReadDate(box->text()))
        return kTrue;
    return refuse(box, QStringLiteral(" is not a valid date.\nExample of a valid date: 13-4-1996"));
}

int ValidatePostCodeField(QLineEdit* box) {
    // A postcode passes whenever ReadNumber reads the text as a number.
    if (box->text().isEmpty() || ReadNumber(box->text()))
        return kTrue;
    return refuse(box,
                  QStringLiteral(" is not a valid postcode.\nExample of a valid postcode: 6000"));
}

void PopulateBodyTypeList(QComboBox* combo) {
    // The text is saved first because clear() empties it.
    const QString kept = combo->currentText();
    combo->clear();
    combo->addItems(BodyTypeNames());
    if (combo->isEditable()) {
        combo->setEditText(kept);
    } else {
        // findText gives -1 when the kept text is not among the names, which leaves no item
        // chosen.
        combo->setCurrentIndex(combo->findText(kept));
    }
}
