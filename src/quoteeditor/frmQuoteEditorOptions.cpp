/*
 * Shows a dialog of four check boxes for the quote sections and one for cost and markup, and
 * converts between them and the caller's bit set. The caller loads the current settings with
 * SetInterfaceData, shows the dialog, then reads GetInterfaceData and ShowCostAndMarkup. Both
 * getters return the values that were loaded when the cancel flag is -1, and the values OK
 * recorded when it is 0. OK, Cancel and a close while hide-on-unload is set all hide the dialog
 * rather than end it, so the same instance can be shown again.
 */
#include "quoteeditor/frmQuoteEditorOptions.h"

#include "ui/Prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each section has its own bit, so any mix of sections is one int; for example estimate plus
// adjustment is 1 + 4 = 5.
enum Bit { Estimate = 1, Sublet = 2, Adjustment = 4, Supplementary = 8 };

// A null tip leaves the box with no tooltip. The name becomes the object name, so the box can be
// found by name later.
QCheckBox* makeBox(const char* name, const char* caption, const char* tip, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    if (tip)
        box->setToolTip(QString::fromLatin1(tip));
    return box;
}
} // namespace

// The boxes are created inside their group boxes, and the layouts are attached to those frames, so
// Qt's parent chain owns every widget.
frmQuoteEditorOptions::frmQuoteEditorOptions(std::function<bool()> shuttingDown, QWidget* parent)
    : QDialog(parent), m_shuttingDown(std::move(shuttingDown)) {
    setObjectName(QStringLiteral("frmQuoteEditorOptions"));
    setWindowTitle(QStringLiteral("Options"));
    auto* frame = new QGroupBox(QStringLiteral("Sections to Include in Output Quotes"), this);
    chkIncludeEstimate = makeBox("chkIncludeEstimate", "&Estimated items",
                                 "Include estimated (quoted) items in output", frame);
    chkIncludeSublet =
        makeBox("chkIncludeSublet", "&Sublet items", "Include sublet items in output", frame);
    chkIncludeAdjustment = makeBox("chkIncludeAdjustment", "&Adjustment items", nullptr, frame);
    chkIncludeSupplementary =
        makeBox("chkIncludeSupplementary", "S&upplementary items", nullptr, frame);
    auto* boxes = new QVBoxLayout(frame);
    for (QCheckBox* box :
         {chkIncludeEstimate, chkIncludeSublet, chkIncludeAdjustment, chkIncludeSupplementary})
        boxes->addWidget(box);

    auto* print = new QGroupBox(QStringLiteral("Print Options"), this);
    chkShowCostAndMarkup =
        makeBox("chkShowCostAndMarkup", "Show cost and &markup",
                "Print each line's charge, markup and freight, and the base total and total markup "
                "(the workshop's own figures)",
                print);
    (new QVBoxLayout(print))->addWidget(chkShowCostAndMarkup);

    cmdReset = new QPushButton(QStringLiteral("&Restore Default Settings"), this);
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK is the default button, so Enter accepts the dialog from any check box.
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdReset);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(print);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmQuoteEditorOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmQuoteEditorOptions::cmdCancel_Click);
    // Restore Default Settings checks Estimate only and clears cost and markup. Because it goes
    // through SetInterfaceData, these defaults also become the values reported if the dialog is
    // then cancelled.
    connect(cmdReset, &QPushButton::clicked, this, [this] { SetInterfaceData(Estimate); });
}

// Keeps the loaded values in m_options and m_showCost so that a cancel can report them unchanged.
// Each box is then checked from its own bit, for example 10 checks Sublet and Supplementary.
void frmQuoteEditorOptions::SetInterfaceData(int CurrentQuotePrintOpions, bool showCostAndMarkup) {
    m_options = CurrentQuotePrintOpions;
    m_showCost = showCostAndMarkup;
    chkShowCostAndMarkup->setChecked(showCostAndMarkup);
    chkIncludeEstimate->setChecked(CurrentQuotePrintOpions & Estimate);
    chkIncludeSupplementary->setChecked(CurrentQuotePrintOpions & Supplementary);
    chkIncludeSublet->setChecked(CurrentQuotePrintOpions & Sublet);
    chkIncludeAdjustment->setChecked(CurrentQuotePrintOpions & Adjustment);
}

// The cancel flag chooses the source: with -1 the caller gets back the options it loaded, with 0
// it gets the set OK built.
void frmQuoteEditorOptions::GetInterfaceData(int& CancelFlag, int& NewQuotePrintOptions) const {
    CancelFlag = m_cancelFlag;
    NewQuotePrintOptions = m_cancelFlag == -1 ? m_options : m_newOptions;
}

bool frmQuoteEditorOptions::ShowCostAndMarkup() const {
    return m_cancelFlag == -1 ? m_showCost : m_newShowCost;
}

void frmQuoteEditorOptions::cmdOK_Click() {
    // The bits do not overlap, so adding them equals OR-ing them. With Estimate, Sublet and
    // Supplementary checked the result is 1 + 2 + 8 = 11.
    const int options = (chkIncludeEstimate->isChecked() ? Estimate : 0) +
                        (chkIncludeSupplementary->isChecked() ? Supplementary : 0) +
                        (chkIncludeSublet->isChecked() ? Sublet : 0) +
                        (chkIncludeAdjustment->isChecked() ? Adjustment : 0);
    // An empty set is refused and the dialog stays open with its flag unchanged, so every accepted
    // result has at least one section.
    if (options == 0) {
        MsgBox(QStringLiteral("You must select at least one quote output option."), MsgButtons::OK,
               MsgIcon::Information);
        return;
    }
    m_cancelFlag = 0;
    m_newOptions = options;
    m_newShowCost = chkShowCostAndMarkup->isChecked();
    // Hides rather than accepts, so the dialog object and its stored results remain available to
    // GetInterfaceData.
    hide();
}

void frmQuoteEditorOptions::cmdCancel_Click() {
    m_cancelFlag = -1;
    hide();
}

void frmQuoteEditorOptions::reject() {
    m_cancelFlag = -1;
    QDialog::reject();
}

// While hide-on-unload is set and the program is not ending, a close is treated as a cancel and
// the dialog is only hidden. Otherwise QDialog closes it normally.
void frmQuoteEditorOptions::closeEvent(QCloseEvent* event) {
    if (m_hideOnUnload && !m_shuttingDown()) {
        m_cancelFlag = -1;
        event->ignore();
        hide();
        return;
    }
    QDialog::closeEvent(event);
}
