#pragma once

#include "core/Calculator.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QAction;
class QLabel;
class QPushButton;

// The calculator window: keys, readout and the Edit menu's Copy and Paste over the calculator's
// state machine. Typing works as pressing the keys: digits, ".", "+", "-", "*" or "x", "/",
// "=" or Enter, "%", Escape for "C" and Delete for "CE".
class frmCalculator : public QWidget {
    Q_OBJECT
public:
    explicit frmCalculator(QWidget* parent = nullptr);

    // Opens the calculator, or brings forward the one `open` holds; `open` keeps it while it is
    // open.
    static frmCalculator* ShowCalculator(QPointer<frmCalculator>& open);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* addKey(const QString& name, const QString& caption);
    void Number_Click(int index);
    void Operator_Click(int index);
    void mnuCopy_Click();
    void mnuPaste_Click();
    void showOutcome(Calculator::Outcome outcome, const QString& pasted = QString());

    Calculator m_calculator;
    QLabel* Readout;
    std::array<QPushButton*, 10> Number{};
    std::array<QPushButton*, 5> Operator{};
    QPushButton* Decimal;
    QPushButton* Percent;
    QPushButton* Cancel;
    QPushButton* CancelEntry;
    QAction* mnuCopy;
    QAction* mnuPaste;
};
