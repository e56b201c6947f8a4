#pragma once

#include <QString>

// The four-function calculator's state machine, with no window. It keeps the readout text,
// takes digits one at a time, chains operations from left to right and knows percent, clear
// and clear-entry. The window feeds it key presses and shows Readout().
class Calculator {
public:
    // The outcome of a key: an operator can refuse a division by zero (the running result stays)
    // and a paste can refuse text that is not a number (nothing is entered).
    enum class Outcome { Done, DivideByZero, NotANumber };

    Calculator();

    const QString& Readout() const { return m_readout; }

    void PressDigit(int digit);
    void PressDecimal();
    // One of "/", "+", "X", "-", "=".
    Outcome PressOperator(QChar op);
    void PressPercent();
    // "C": the readout and both operands back to zero, and the state to the start.
    void Cancel();
    // "CE": clears only the number being entered.
    void CancelEntry();

    // Feeds a number's characters as keys: digits, "-" as the minus operator and "."; other
    // characters are skipped. NotANumber (and nothing entered) when the text is no number.
    Outcome Paste(const QString& text);

    // The number a readout or typed text stands for: "12." is 12, "-" and "" are 0.
    static double NumberOf(const QString& text);
    // A computed value in its shortest decimal form: twelve is "12", no point.
    static QString ShortestForm(double value);

private:
    // An operand holds the readout's text until an operation needs its number; a computed
    // result holds only the number.
    struct Operand {
        double value = 0;
        QString text;
        bool computed = true;
        QString shown() const { return computed ? ShortestForm(value) : text; }
    };
    static Operand fromReadout(const QString& readout);
    static Operand computedValue(double value);
    void reset();

    QString m_readout;
    QString m_inputState;      // "NONE", "NUMS", "OPS", "NEG", "CE"
    QChar m_pendingOperator;   // ' ', '+', '-', 'X', '/', '=', '%'
    qint16 m_operandCount = 0; // 0, 1 or 2
    bool m_hasDecimalPoint = false;
    Operand m_firstOperand;
    Operand m_secondOperand;
};
