/*
 * Builds a calculator window in which the keys, the keyboard and the Edit menu all drive one
 * Calculator held in m_calculator. After each action the readout label is rewritten from
 * m_calculator.Readout(), so the label holds no state of its own. Digit buttons are stored by
 * digit value and operator buttons by their position in kOperators. keyPressEvent maps typed keys
 * onto these same buttons and clicks them, so typing and clicking run the same path. Operator
 * presses and pastes return an outcome, which showOutcome turns into a message box after the
 * readout has been refreshed.
 */
#include "utilities/frmCalculator.h"

#include "ui/Prompter.h"

#include <QAction>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace {
// Operator captions and the characters passed to PressOperator, in index order: 0 '/', 1 '+', 2
// 'X', 3 '-', 4 '='. Operator[i], the grid placement and keyPressEvent all rely on this order.
const QString kOperators = QStringLiteral("/+X-=");
} // namespace

frmCalculator::frmCalculator(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Calculator"));
    setWindowTitle(QStringLiteral("Calculator"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // StrongFocus lets the window itself hold keyboard focus, because every key button is NoFocus;
    // keyPressEvent therefore receives the typed keys.
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QGridLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* mnuEdit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuCopy = mnuEdit->addAction(QStringLiteral("&Copy"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    mnuCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuPaste = mnuEdit->addAction(QStringLiteral("&Paste"));
    mnuPaste->setObjectName(QStringLiteral("mnuPaste"));
    mnuPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(mnuCopy, &QAction::triggered, this, &frmCalculator::mnuCopy_Click);
    connect(mnuPaste, &QAction::triggered, this, &frmCalculator::mnuPaste_Click);
    layout->setMenuBar(menuBar);

    // The label starts from the calculator's own readout rather than from a fixed text, and it
    // spans all five key columns of row 0.
    Readout = new QLabel(m_calculator.Readout(), this);
    Readout->setObjectName(QStringLiteral("Readout"));
    Readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Readout->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Readout->setMinimumHeight(28);
    layout->addWidget(Readout, 0, 0, 1, 5);

    for (int i = 0; i < 10; ++i) {
        Number[i] = addKey(QStringLiteral("Number(%1)").arg(i), QString::number(i));
        // i is captured by value, so each button reports its own digit, which Number_Click passes
        // straight to PressDigit.
        connect(Number[i], &QPushButton::clicked, this, [this, i] { Number_Click(i); });
    }
    for (int i = 0; i < 5; ++i) {
        Operator[i] = addKey(QStringLiteral("Operator(%1)").arg(i), kOperators.at(i));
        connect(Operator[i], &QPushButton::clicked, this, [this, i] { Operator_Click(i); });
    }
    Decimal = addKey(QStringLiteral("Decimal"), QStringLiteral("."));
    Percent = addKey(QStringLiteral("Percent"), QStringLiteral("%"));
    Cancel = addKey(QStringLiteral("Cancel"), QStringLiteral("C"));
    CancelEntry = addKey(QStringLiteral("CancelEntry"), QStringLiteral("CE"));
    connect(Decimal, &QPushButton::clicked, this, [this] {
        m_calculator.PressDecimal();
        Readout->setText(m_calculator.Readout());
    });
    connect(Percent, &QPushButton::clicked, this, [this] {
        m_calculator.PressPercent();
        Readout->setText(m_calculator.Readout());
    });
    connect(Cancel, &QPushButton::clicked, this, [this] {
        m_calculator.Cancel();
        Readout->setText(m_calculator.Readout());
    });
    connect(CancelEntry, &QPushButton::clicked, this, [this] {
        m_calculator.CancelEntry();
        Readout->setText(m_calculator.Readout());
    });

    // 7 8 9 / C, 4 5 6 X CE, 1 2 3 - %, 0 . = +
    const int digitRow[] = {4, 3, 3, 3, 2, 2, 2, 1, 1, 1};
    // Digit i goes to (digitRow[i], digitColumn[i]). For 5 that is row 2, column 1, the middle of
    // the 4 5 6 row; 0 sits alone at row 4, column 0.
    const int digitColumn[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    for (int i = 0; i < 10; ++i)
        layout->addWidget(Number[i], digitRow[i], digitColumn[i]);
    // Operators are placed by their kOperators index, not in index order: '/' (0) in row 1, 'X'
    // (2) in row 2, '-' (3) in row 3, '+' (1) in row 4, and '=' (4) beside '+' in column 2.
    layout->addWidget(Operator[0], 1, 3);
    layout->addWidget(Operator[2], 2, 3);
    layout->addWidget(Operator[3], 3, 3);
    layout->addWidget(Operator[1], 4, 3);
    layout->addWidget(Operator[4], 4, 2);
    layout->addWidget(Decimal, 4, 1);
    layout->addWidget(Cancel, 1, 4);
    layout->addWidget(CancelEntry, 2, 4);
    layout->addWidget(Percent, 3, 4);
    // SetFixedSize holds the window at its layout's size hint and stops resizing, which suits the
    // disabled maximize button.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* frmCalculator::addKey(const QString& name, const QString& caption) {
    auto* key = new QPushButton(caption, this);
    key->setObjectName(name);
    // NoFocus keeps focus on the window after a key is clicked, so later typing still reaches
    // keyPressEvent.
    key->setFocusPolicy(Qt::NoFocus);
    key->setFixedSize(44, 32);
    return key;
}

frmCalculator* frmCalculator::ShowCalculator(QPointer<frmCalculator>& open) {
    // A window is built only while the pointer is null. It has no parent and deletes itself on
    // close, which clears the QPointer, so the next call builds a fresh window instead of reusing
    // a deleted one.
    if (!open) {
        open = new frmCalculator;
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open.data();
}

void frmCalculator::Number_Click(int index) {
    m_calculator.PressDigit(index);
    Readout->setText(m_calculator.Readout());
}

void frmCalculator::Operator_Click(int index) {
    // The character at index is what PressOperator receives; for example, index 2 sends 'X'.
    showOutcome(m_calculator.PressOperator(kOperators.at(index)));
}

void frmCalculator::mnuCopy_Click() {
    QGuiApplication::clipboard()->setText(m_calculator.Readout());
}

void frmCalculator::mnuPaste_Click() {
    const QString text = QGuiApplication::clipboard()->text();
    // The clipboard text is kept so that a refused paste can be quoted back in the message.
    showOutcome(m_calculator.Paste(text), text);
}

void frmCalculator::showOutcome(Calculator::Outcome outcome, const QString& pasted) {
    // The readout is refreshed before any message box, so the display already shows the result
    // while the modal box waits. Outcomes other than these two show no box.
    Readout->setText(m_calculator.Readout());
    if (outcome == Calculator::Outcome::DivideByZero)
        MsgBox(QStringLiteral("Can't divide by zero"), MsgButtons::OK, MsgIcon::Warning,
               QStringLiteral("Calculator"));
    else if (outcome == Calculator::Outcome::NotANumber)
        MsgBox(QStringLiteral("Invalid number: cannot paste '") + pasted +
                   QStringLiteral("' to display"),
               MsgButtons::OK, MsgIcon::Information);
}

void frmCalculator::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    QPushButton* pressed = nullptr;
    // With Ctrl held, a digit is not pressed and goes on to the base handler instead.
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(event->modifiers() & Qt::ControlModifier))
        pressed = Number[key - Qt::Key_0];
    else if (key == Qt::Key_Enter || key == Qt::Key_Return || key == Qt::Key_Equal)
        pressed = Operator[4];
    else if (key == Qt::Key_Escape)
        pressed = Cancel;
    else if (key == Qt::Key_Delete)
        pressed = CancelEntry;
    else {
        // The remaining keys are matched on the text they type rather than on the key code, so '+'
        // and '*' are recognised however they are typed, and both 'x' and 'X' mean multiply.
        const QString text = event->text();
        if (text == QLatin1String("/"))
            pressed = Operator[0];
        else if (text == QLatin1String("+"))
            pressed = Operator[1];
        else if (text == QLatin1String("*") ||
                 text.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
            pressed = Operator[2];
        else if (text == QLatin1String("-"))
            pressed = Operator[3];
        else if (text == QLatin1String("."))
            pressed = Decimal;
        else if (text == QLatin1String("%"))
            pressed = Percent;
    }
    // click() emits the button's clicked signal, so a typed key runs the same handler as a click.
    // An unmatched key goes to QWidget's handler, which leaves the event ignored for the parent.
    if (pressed)
        pressed->click();
    else
        QWidget::keyPressEvent(event);
}
