/*
 * Implements the calculator's key handling on a readout string plus a small state: the input-state
 * tag, the pending operator and a count of operands held. Digits build up the readout. An operator
 * turns the readout into the first operand; once two operands are held, it applies the pending
 * operator to them and shows the result, which then becomes the first operand again. Percent turns
 * the readout into its hundredth and counts as an operand. Paste replays a number's characters as
 * key presses. The constructor runs Cancel so the readout and state start out set.
 */
#include "core/Calculator.h"

#include <QLocale>

namespace {
const QString kNone = QStringLiteral("NONE");
const QString kNums = QStringLiteral("NUMS");
const QString kOps = QStringLiteral("OPS");
const QString kNeg = QStringLiteral("NEG");
const QString kCe = QStringLiteral("CE");
} // namespace

Calculator::Calculator() {
    Cancel();
}

// The readout usually ends in a point ("12."), which is dropped before the C locale reads it, so a
// comma is never taken as a decimal separator; any text that fails to parse, such as "-", counts
// as 0.
double Calculator::NumberOf(const QString& text) {
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    return ok ? value : 0.0;
}

// Fifteen significant digits in 'g' form drop trailing zeros and float noise: 12.0 gives "12" and
// 0.1 + 0.2 gives "0.3". Zero is handled first so that a negative zero also shows "0".
QString Calculator::ShortestForm(double value) {
    if (value == 0)
        return QStringLiteral("0");
    return QLocale::c().toString(value, 'g', 15);
}

// Keeping the typed text lets the operand show exactly what was entered, such as "12.", until a
// computed result replaces it.
Calculator::Operand Calculator::fromReadout(const QString& readout) {
    Operand operand;
    operand.value = NumberOf(readout);
    operand.text = readout;
    operand.computed = false;
    return operand;
}

// `computed` stays at its default of true, so shown() formats the number with ShortestForm.
Calculator::Operand Calculator::computedValue(double value) {
    Operand operand;
    operand.value = value;
    return operand;
}

// Leaves the readout and the operands alone; Cancel clears those itself before calling this.
void Calculator::reset() {
    m_hasDecimalPoint = false;
    m_operandCount = 0;
    m_inputState = kNone;
    m_pendingOperator = QLatin1Char(' ');
}

void Calculator::Cancel() {
    m_readout = QStringLiteral("0.");
    m_firstOperand = computedValue(0);
    m_secondOperand = computedValue(0);
    reset();
}

// The operands and the pending operator stay, so the chain goes on with the number entered next;
// the CE state makes the next digit start a fresh readout.
void Calculator::CancelEntry() {
    m_readout = QStringLiteral("0.");
    m_hasDecimalPoint = false;
    m_inputState = kCe;
}

// In any state but NUMS the readout restarts as ".", so the first digit gives "5.". Before a point
// is typed, each digit goes in ahead of the point ("12." and 3 give "123."); after it, digits are
// appended. From NEG the sign is put back on the fresh readout: "-" then 5 gives "-5.".
void Calculator::PressDigit(int digit) {
    if (digit < 0 || digit > 9)
        return;
    if (m_inputState != kNums) {
        m_readout = QStringLiteral(".");
        m_hasDecimalPoint = false;
    }
    const QChar d = QLatin1Char(char('0' + digit));
    if (m_hasDecimalPoint) {
        m_readout += d;
    } else {
        const qsizetype point = m_readout.indexOf(QLatin1Char('.'));
        m_readout = (point < 0 ? m_readout : m_readout.left(point)) + d + QLatin1Char('.');
    }
    if (m_inputState == kNeg)
        m_readout.prepend(QLatin1Char('-'));
    m_inputState = kNums;
}

// Only sets the flag while a number is being typed, so "12." stays as it is and later digits are
// appended; pressing it twice changes nothing.
void Calculator::PressDecimal() {
    if (m_inputState == kNeg)
        m_readout = QStringLiteral("-0.");
    else if (m_inputState != kNums)
        m_readout = QStringLiteral("0.");
    m_hasDecimalPoint = true;
    m_inputState = kNums;
}

Calculator::Outcome Calculator::PressOperator(QChar op) {
    Outcome outcome = Outcome::Done;
    const QString kept = m_readout;
    // The count rises only when a number was just typed, so two operators in a row just replace
    // the pending operator.
    if (m_inputState == kNums)
        ++m_operandCount;
    // A number entered after a percent would otherwise leave three operands, and every later
    // operator would do nothing: the percent's fraction gives way to the new number.
    if (m_operandCount > 2)
        m_operandCount = 2;

    switch (m_operandCount) {
    // With no operand yet, a minus makes the coming number negative and keeps the pending
    // operator; any other operator only becomes the pending one.
    case 0:
        if (op == QLatin1Char('-') && m_inputState != kNeg) {
            m_readout.prepend(QLatin1Char('-'));
            m_inputState = kNeg;
        }
        break;
    // A minus pressed right after another operator starts a negative second number and keeps the
    // first operator. For example, 5 X - 3 = gives readout "-3." and then -15. Directly after "=",
    // a minus is an ordinary operator instead.
    case 1:
        m_firstOperand = fromReadout(m_readout);
        if (op == QLatin1Char('-') && m_inputState != kNums &&
            m_pendingOperator != QLatin1Char('=')) {
            m_readout = QStringLiteral("-");
            m_inputState = kNeg;
        }
        break;
    // Applies the pending operator to both operands. Percent multiplies: with 200 X 10 %, the
    // readout becomes "0.1" and the pending operator becomes '%', so "=" gives 200 × 0.1 = 20.
    case 2: {
        m_secondOperand = fromReadout(kept);
        const double first = m_firstOperand.value;
        const double second = m_secondOperand.value;
        switch (m_pendingOperator.unicode()) {
        case '+':
            m_firstOperand = computedValue(first + second);
            break;
        case '-':
            m_firstOperand = computedValue(first - second);
            break;
        case 'X':
        case '%':
            m_firstOperand = computedValue(first * second);
            break;
        // When the divisor is zero, the first operand keeps the running result, and that result is
        // shown again.
        case '/':
            if (second == 0)
                outcome = Outcome::DivideByZero;
            else
                m_firstOperand = computedValue(first / second);
            break;
        // A pending "=" means a result was shown and then a new number was typed; the new number
        // replaces the result.
        case '=':
            m_firstOperand = m_secondOperand;
            break;
        default:
            break;
        }
        m_readout = m_firstOperand.shown();
        // The count goes back to 1 so that the result is the first operand of the next operation.
        m_operandCount = 1;
        break;
    }
    default:
        break;
    }

    // While a minus is standing as a sign, the state stays NEG so the next digit carries it, and
    // the earlier pending operator is kept.
    if (m_inputState != kNeg) {
        m_inputState = kOps;
        m_pendingOperator = op;
    }
    return outcome;
}

// Counts as an operand, so the next operator completes the operation through the '%' branch, which
// multiplies.
void Calculator::PressPercent() {
    m_readout = ShortestForm(NumberOf(m_readout) / 100.0);
    m_inputState = kOps;
    m_pendingOperator = QLatin1Char('%');
    ++m_operandCount;
    m_hasDecimalPoint = true;
}

// The text is accepted if the C locale or the user's locale reads it as a number; after that, only
// ASCII digits, '-' and '.' are fed in as keys.
Calculator::Outcome Calculator::Paste(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    QLocale::c().toDouble(t, &ok);
    if (!ok)
        QLocale().toDouble(t, &ok);
    if (!ok)
        return Outcome::NotANumber;
    Outcome outcome = Outcome::Done;
    for (const QChar c : t) {
        if (c.isDigit() && c.unicode() < 128)
            PressDigit(c.unicode() - '0');
        else if (c == QLatin1Char('-')) {
            // A '-' goes through PressOperator, so at the start it makes the number negative; a
            // DivideByZero it reports is passed on.
            if (PressOperator(c) == Outcome::DivideByZero)
                outcome = Outcome::DivideByZero;
        } else if (c == QLatin1Char('.'))
            PressDecimal();
    }
    return outcome;
}
