/*
 * Lets the user pick a markup and a freight for a part line, each either one of the rates read
 * from the quote database or a percentage typed into a custom box. The constructor reads the rates
 * once into m_rates and builds both option groups with each rate shown beside its option. A caller
 * seeds the dialog with SetInterfaceData or CheckMarkupOption, runs it, and then reads Markup and
 * Freight as fractions. OK turns the chosen option or the custom box into those fractions, while
 * Cancel resets both to zero and to the None options.
 */
#include "catalogue/frmMarkup.h"

#include "core/RegionalRules.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Module name handed to the error report.
const QString kModule = QStringLiteral("frmMarkup");

// Six significant digits in the user's locale, so 12.5 shows as "12.5 %".
QString percentText(double value) {
    return QLocale().toString(value, 'g', 6) + QStringLiteral(" %");
}

// The custom box as a fraction; 0 when empty.
float fractionOf(const QLineEdit* box) {
    // The box holds a percentage, so "12.5" gives 0.125f.
    const auto value = ReadNumber(box->text());
    return value ? float(*value / 100.0) : 0.0f;
}

// Turns a fraction back into a percentage for a custom box. Six significant digits hide float
// noise, so 0.1f (about 0.100000001) becomes "10".
QString percentOf(float fraction) {
    return QLocale().toString(double(fraction) * 100.0, 'g', 6);
}
} // namespace

frmMarkup::frmMarkup(Session& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmMarkup"));
    setWindowTitle(QStringLiteral("Markup and Freight"));

    // Without an open database, or when reading fails, m_rates keeps its initial values and the
    // error is only reported, so the dialog is still built.
    try {
        if (m_session.TavrinDB)
            m_rates = PartsCatalogue::ReadMarkupRates(*m_session.TavrinDB);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("Form_Load:ErrorHandler"));
    }

    auto* markupFrame = new QGroupBox(QStringLiteral("Markup"), this);
    markupFrame->setObjectName(QStringLiteral("fraMarkup"));
    auto* markupGrid = new QGridLayout(markupFrame);
    const QString markupCaptions[] = {QStringLiteral("None"), QStringLiteral("Non-genuine"),
                                      QStringLiteral("Second Hand/"), QStringLiteral("New")};
    auto* markupButtons = new QButtonGroup(this);
    // Row 3 holds the "Exchange" label that continues the "Second Hand/" caption, so option 3
    // (New) sits on row 4.
    const int markupRows[] = {0, 1, 2, 4}; // "Exchange" stands under "Second Hand/"
    for (int i = 0; i < 4; ++i) {
        optMarkupGroup[i] = new QRadioButton(markupCaptions[i], markupFrame);
        optMarkupGroup[i]->setObjectName(QStringLiteral("optMarkupGroup(%1)").arg(i));
        markupButtons->addButton(optMarkupGroup[i], i);
        // Option 0 (None) always shows 0 % because markupPercentage returns 0 for it.
        auto* rate = new QLabel(percentText(markupPercentage(i)), markupFrame);
        rate->setObjectName(QStringLiteral("lblMarkupRate(%1)").arg(i));
        rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        markupGrid->addWidget(optMarkupGroup[i], markupRows[i], 0);
        markupGrid->addWidget(rate, markupRows[i], 1);
        // clicked fires on user activation, not on setChecked, so the programmatic checks in this
        // file never reach optMarkupGroup_Click.
        connect(optMarkupGroup[i], &QRadioButton::clicked, this,
                [this, i] { optMarkupGroup_Click(i); });
    }
    auto* exchange = new QLabel(QStringLiteral("Exchange"), markupFrame);
    exchange->setObjectName(QStringLiteral("lblExchange"));
    exchange->setIndent(24);
    markupGrid->addWidget(exchange, 3, 0);
    txtMarkup = new QLineEdit(markupFrame);
    txtMarkup->setObjectName(QStringLiteral("txtMarkup"));
    auto* customMarkup = new QLabel(QStringLiteral("Custom Markup %"), markupFrame);
    customMarkup->setBuddy(txtMarkup);
    markupGrid->addWidget(customMarkup, 5, 0);
    markupGrid->addWidget(txtMarkup, 5, 1);

    auto* freightFrame = new QGroupBox(QStringLiteral("Freight"), this);
    freightFrame->setObjectName(QStringLiteral("fraFreight"));
    auto* freightGrid = new QGridLayout(freightFrame);
    const QString freightCaptions[] = {QStringLiteral("None"), QStringLiteral("Standard rate"),
                                       QStringLiteral("Interstate rate")};
    auto* freightButtons = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optFreightGroup[i] = new QRadioButton(freightCaptions[i], freightFrame);
        optFreightGroup[i]->setObjectName(QStringLiteral("optFreightGroup(%1)").arg(i));
        freightButtons->addButton(optFreightGroup[i], i);
        auto* rate = new QLabel(percentText(freightPercentage(i)), freightFrame);
        rate->setObjectName(QStringLiteral("lblFreightRate(%1)").arg(i));
        rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        freightGrid->addWidget(optFreightGroup[i], i, 0);
        freightGrid->addWidget(rate, i, 1);
        connect(optFreightGroup[i], &QRadioButton::clicked, this,
                [this, i] { optFreightGroup_Click(i); });
    }
    // The stretch under the three freight options pushes the custom freight row to the bottom of
    // its frame.
    freightGrid->setRowStretch(3, 1);
    txtFreight = new QLineEdit(freightFrame);
    txtFreight->setObjectName(QStringLiteral("txtFreight"));
    auto* customFreight = new QLabel(QStringLiteral("Custom Freight %"), freightFrame);
    customFreight->setBuddy(txtFreight);
    freightGrid->addWidget(customFreight, 5, 0);
    freightGrid->addWidget(txtFreight, 5, 1);

    cmdDone = new QPushButton(QStringLiteral("&OK"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Cancel never takes the default role while focused, so Enter always means OK.
    cmdCancel->setAutoDefault(false);
    connect(cmdDone, &QPushButton::clicked, this, &frmMarkup::cmdDone_Click);
    // Cancel goes through the overridden reject, which resets the choices before hiding.
    connect(cmdCancel, &QPushButton::clicked, this, &frmMarkup::reject);

    auto* frames = new QHBoxLayout;
    frames->addWidget(markupFrame);
    frames->addWidget(freightFrame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDone);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    optMarkupGroup[0]->setChecked(true);
    optFreightGroup[0]->setChecked(true);
    SetAccessibleNames(this,
                       {{"optMarkupGroup(0)", "No markup"}, {"optFreightGroup(0)", "No freight"}});
}

// Option 0 and any index outside 1 to 3 give 0 percent.
double frmMarkup::markupPercentage(int index) const {
    switch (index) {
    case 1:
        return m_rates.NonGenuineMarkup;
    case 2:
        return m_rates.SHandMarkup;
    case 3:
        return m_rates.NewMarkup;
    default:
        return 0;
    }
}

double frmMarkup::freightPercentage(int index) const {
    switch (index) {
    case 1:
        return m_rates.StandardFreight;
    case 2:
        return m_rates.InterStateFreight;
    default:
        return 0;
    }
}

// First checked option, or 0 when none is checked.
int frmMarkup::MarkupOption() const {
    for (int i = 0; i < 4; ++i)
        if (optMarkupGroup[i]->isChecked())
            return i;
    return 0;
}

int frmMarkup::FreightOption() const {
    for (int i = 0; i < 3; ++i)
        if (optFreightGroup[i]->isChecked())
            return i;
    return 0;
}

// Emptying the box makes OK use this option's rate rather than a custom figure.
void frmMarkup::CheckMarkupOption(int index) {
    optMarkupGroup[index]->setChecked(true);
    txtMarkup->clear();
}

// A rated option drops any custom figure so its rate applies. None keeps the box, because on OK a
// filled box counts as a custom markup under None.
void frmMarkup::optMarkupGroup_Click(int index) {
    if (index != 0)
        txtMarkup->clear();
}

void frmMarkup::optFreightGroup_Click(int index) {
    if (index != 0)
        txtFreight->clear();
}

// A zero value selects None with an empty box. Any other value goes into the custom box as a
// percentage, e.g. 0.15 shows "15", and the checked option is left alone because OK lets a filled
// box win.
void frmMarkup::SetInterfaceData(float markup, float freight) {
    if (markup == 0) {
        CheckMarkupOption(0);
        Markup = 0;
    } else {
        txtMarkup->setText(percentOf(markup));
        Markup = markup;
    }
    if (freight == 0) {
        optFreightGroup[0]->setChecked(true);
        txtFreight->clear();
        Freight = 0;
    } else {
        txtFreight->setText(percentOf(freight));
        Freight = freight;
    }
}

void frmMarkup::GetInterfaceData(float& markup, float& freight) const {
    markup = Markup;
    freight = Freight;
}

void frmMarkup::cmdDone_Click() {
    // A failed check keeps the dialog open with nothing changed.
    if (!ValidatePercentageField(txtMarkup) || !ValidatePercentageField(txtFreight))
        return;
    // A custom figure counts as option None, so MarkupOption and FreightOption report 0
    // afterwards.
    if (!txtMarkup->text().isEmpty())
        optMarkupGroup[0]->setChecked(true);
    if (!txtFreight->text().isEmpty())
        optFreightGroup[0]->setChecked(true);
    // With an empty box the option's rate is used, e.g. Non-genuine at 20 gives 0.2. With a filled
    // box its own figure is used, e.g. "12.5" gives 0.125.
    Markup = txtMarkup->text().isEmpty() ? float(markupPercentage(MarkupOption()) / 100.0)
                                         : fractionOf(txtMarkup);
    Freight = txtFreight->text().isEmpty() ? float(freightPercentage(FreightOption()) / 100.0)
                                           : fractionOf(txtFreight);
    accept();
}

// Discards the choice, so callers reading Markup and Freight after a cancel get 0.
void frmMarkup::reject() {
    optMarkupGroup[0]->setChecked(true);
    optFreightGroup[0]->setChecked(true);
    txtMarkup->clear();
    txtFreight->clear();
    Markup = 0;
    Freight = 0;
    QDialog::reject();
}
