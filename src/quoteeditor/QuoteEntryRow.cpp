/*
 * Builds the one-line entry row of the quote editor and turns what is typed there into a line for
 * the writer. Editing the description drops any earlier pick and reruns the LineCompletions search
 * over the sources given to setSources. The results fill both m_candidates and the completer's
 * model, whose rows carry their index into m_candidates. Choosing a row goes through pick, which
 * fills the boxes and records m_picked. Enter in any box, or the Add Line button, calls addLine,
 * which validates through enteredLine and empties the row only when the writer reports success.
 */
#include "quoteeditor/QuoteEntryRow.h"

#include "catalogue/ChargeItemChecks.h"
#include "catalogue/PartsCatalogue.h"
#include "core/QuoteCodes.h"
#include "core/RegionalRules.h"
#include "core/RuntimeError.h"
#include "database/Database.h"
#include "ui/ErrorReporter.h"
#include "ui/FieldChecks.h"
#include "ui/Session.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>

namespace {

// Module name passed to ReportNonCriticalError together with the handler label of each failing
// step.
const QString kModule = QStringLiteral("frmQuote");
// The completer inserts and matches the name; the list shows the name with its price.
constexpr int kNameRole = Qt::UserRole + 1;
// Holds the row's index into m_candidates, so an activated or chosen popup row maps back to its
// LineCompletion through pick.
constexpr int kCandidateRole = Qt::UserRole + 2;

// Makes a right-aligned number box whose maximum width is the advance of `chars` zero digits plus
// 16 pixels; the quantity box, given 9, fits "000000000" and that margin.
QLineEdit* EntryBox(const QString& name, const QString& placeholder, const QString& tip,
                    int chars) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    box->setToolTip(tip);
    box->setAccessibleName(tip);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) +
                         16);
    return box;
}

// Popup text for a candidate: "Name  (labour, <price> an hour)" for a rate, otherwise "Name
// (extra, <price>)" or "Name  (part, <price>)", with ", <vehicle>" before the closing parenthesis
// when the candidate has a vehicle.
QString OfferedText(const LineCompletion& c) {
    QString kind;
    if (c.labour)
        kind = QStringLiteral("labour, ") + FormatCurrency(c.price) + QStringLiteral(" an hour");
    else
        kind =
            (c.itemType == ItemType::Extra ? QStringLiteral("extra, ") : QStringLiteral("part, ")) +
            FormatCurrency(c.price) +
            (c.vehicle.isEmpty() ? QString() : QStringLiteral(", ") + c.vehicle);
    return c.name + QStringLiteral("  (") + kind + QLatin1Char(')');
}

// Uses the default locale in general format with at most 6 significant digits, so 12.5 shows as
// 12.5 and 33.333333 as 33.3333 under an English locale.
QString PercentText(double percent) {
    return QLocale().toString(percent, 'g', 6);
}

} // namespace

QuoteEntryRow::QuoteEntryRow(Session& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_offered(new QStandardItemModel(this)),
      m_completer(new QCompleter(this)) {
    setObjectName(QStringLiteral("QuoteEntryRow"));
    lblEntryType = new QLabel;
    lblEntryType->setObjectName(QStringLiteral("lblEntryType"));
    lblEntryType->setMinimumWidth(lblEntryType->fontMetrics().horizontalAdvance(
        QStringLiteral("Labour: Remove and Replace")));
    txtEntryName = new QLineEdit;
    txtEntryName->setObjectName(QStringLiteral("txtEntryName"));
    txtEntryName->setPlaceholderText(
        QStringLiteral("Type a part or labour description to add a line"));
    txtEntryName->setToolTip(QStringLiteral(
        "Description of a new line: choose a catalogue part or a rate from the list that "
        "appears, Tab to the quantity, charge and markup, Enter adds the line, Esc clears it"));
    txtEntryName->setAccessibleName(QStringLiteral("New line description"));
    txtEntryName->setMaxLength(255);
    txtEntryQuantity = EntryBox(QStringLiteral("txtEntryQuantity"), QStringLiteral("Qty / Hrs"),
                                QStringLiteral("Quantity or hours of the new line"), 9);
    txtEntryPrice =
        EntryBox(QStringLiteral("txtEntryPrice"), QStringLiteral("Charge / Rate"),
                 QStringLiteral("Charge per part or rate per hour of the new line"), 12);
    txtEntryMarkup = EntryBox(QStringLiteral("txtEntryMarkup"), QStringLiteral("Markup %"),
                              QStringLiteral("Markup percentage of the new part"), 8);
    cmdEntryAdd = new QPushButton(QStringLiteral("Add Line"));
    cmdEntryAdd->setObjectName(QStringLiteral("cmdEntryAdd"));
    cmdEntryAdd->setToolTip(QStringLiteral("Add the line typed to the quote (Enter)"));
    // Keeps the button from acting as an auto-default button, so Enter in the boxes reaches
    // addLine only through their returnPressed connections.
    cmdEntryAdd->setAutoDefault(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(lblEntryType);
    row->addWidget(txtEntryName, 1);
    row->addWidget(txtEntryQuantity);
    row->addWidget(txtEntryPrice);
    row->addWidget(txtEntryMarkup);
    row->addWidget(cmdEntryAdd);
    setTabOrder(txtEntryName, txtEntryQuantity);
    setTabOrder(txtEntryQuantity, txtEntryPrice);
    setTabOrder(txtEntryPrice, txtEntryMarkup);
    setTabOrder(txtEntryMarkup, cmdEntryAdd);

    m_completer->setModel(m_offered);
    // Matching and insertion use the plain name (kNameRole) while the popup displays OfferedText,
    // so choosing a row puts only the name in the box.
    m_completer->setCompletionRole(kNameRole);
    // Unfiltered because the model already holds only what LineCompletions::find returned for the
    // text, so every row is shown instead of being filtered again by prefix.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setMaxVisibleItems(12);
    txtEntryName->setCompleter(m_completer);
    // Installed after the completer's own filter, so it sees the popup's keys first.
    m_completer->popup()->setObjectName(QStringLiteral("lstEntryCompletions"));
    m_completer->popup()->installEventFilter(this);

    // Only user edits arrive here (textEdited, not textChanged), so pick's own setText keeps
    // m_picked, while any typing drops the pick and refreshes the list.
    connect(txtEntryName, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_picked.reset();
        showKind();
        offerCompletions(text);
    });
    connect(m_completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
            [this](const QModelIndex& index) { pick(index.data(kCandidateRole).toInt()); });
    // Each box adds the line on Enter and passes its keys through eventFilter, where Esc empties
    // the row.
    for (QLineEdit* box : {txtEntryName, txtEntryQuantity, txtEntryPrice, txtEntryMarkup}) {
        connect(box, &QLineEdit::returnPressed, this, &QuoteEntryRow::addLine);
        box->installEventFilter(this);
    }
    connect(cmdEntryAdd, &QPushButton::clicked, this, &QuoteEntryRow::addLine);
}

QuoteEntryRow::~QuoteEntryRow() = default;

// Only stores the sources; they take effect at the next offerCompletions, so a list already shown
// stays as it was.
void QuoteEntryRow::setSources(bool parts, const QString& rateClass, const QString& make,
                               const QString& model) {
    m_parts = parts;
    m_rateClass = rateClass;
    m_make = make;
    m_model = model;
}

// Resets boxes, pick, candidates and popup model together, so no index left in the model can point
// into a newer candidate list.
void QuoteEntryRow::clear() {
    for (QLineEdit* box : {txtEntryName, txtEntryQuantity, txtEntryPrice, txtEntryMarkup})
        box->clear();
    m_picked.reset();
    m_candidates.clear();
    m_offered->clear();
    showKind();
}

void QuoteEntryRow::offerCompletions(const QString& typed) {
    m_offered->clear();
    m_candidates.clear();
    // Model and candidates are already empty at this point, so with no open database the popup
    // offers nothing rather than an old list.
    if (!m_session.TavrinDB || !m_session.TavrinDB->isOpen())
        return;
    try {
        LineCompletions completions(*m_session.TavrinDB);
        completions.setSources(m_parts, m_rateClass, m_make, m_model);
        m_candidates = completions.find(typed);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("txtEntryName_Change:ErrorHandler"));
        return;
    }
    // Row i of the model stores i under kCandidateRole, keeping model rows and m_candidates in
    // step until they are next rebuilt.
    for (int i = 0; i < m_candidates.size(); ++i) {
        auto* item = new QStandardItem(OfferedText(m_candidates[i]));
        item->setData(m_candidates[i].name, kNameRole);
        item->setData(i, kCandidateRole);
        item->setEditable(false);
        m_offered->appendRow(item);
    }
}

void QuoteEntryRow::pick(int candidate) {
    if (candidate < 0 || candidate >= m_candidates.size())
        return;
    const LineCompletion c = m_candidates.at(candidate);
    m_picked = c;
    // setText does not emit textEdited, so this does not drop the pick just recorded.
    txtEntryName->setText(c.name);
    // A quantity already typed is kept; an empty one becomes 1.
    if (txtEntryQuantity->text().isEmpty())
        txtEntryQuantity->setText(QStringLiteral("1"));
    txtEntryPrice->setText(FormatCurrency(c.price));
    // Markup is emptied for every pick and refilled only for a catalogue part, so labour and
    // extras leave it blank.
    txtEntryMarkup->clear();
    if (!c.labour && c.itemType == ItemType::Part) {
        // A new part takes the catalogue's new-part markup, as the parts dialog gives it.
        try {
            txtEntryMarkup->setText(
                PercentText(PartsCatalogue::ReadMarkupRates(*m_session.TavrinDB).NewMarkup));
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(kModule, err, QStringLiteral("txtEntryName_Pick:ErrorHandler"));
        }
    }
    showKind();
    // Focus moves to the quantity with its text selected, so typing replaces the default 1.
    txtEntryQuantity->setFocus();
    txtEntryQuantity->selectAll();
}

// Labour disables markup and shows "Labour: " with the rate's name; an extra shows Extra; a part,
// or unpicked non-blank text, shows Part; blank unpicked text shows nothing.
void QuoteEntryRow::showKind() {
    const bool labour = m_picked && m_picked->labour;
    txtEntryMarkup->setEnabled(!labour);
    if (!m_picked) {
        lblEntryType->setText(txtEntryName->text().trimmed().isEmpty() ? QString()
                                                                       : QStringLiteral("Part"));
        return;
    }
    if (labour)
        lblEntryType->setText(QStringLiteral("Labour: ") + m_picked->name);
    else
        lblEntryType->setText(m_picked->itemType == ItemType::Extra ? QStringLiteral("Extra")
                                                                    : QStringLiteral("Part"));
}

std::optional<QuoteEntryRow::Entry> QuoteEntryRow::enteredLine() {
    Entry e;
    e.name = txtEntryName->text().trimmed();
    // The pick counts only while the trimmed description still equals its name; otherwise the line
    // is taken as a typed part with itemId -1.
    const bool picked = m_picked && m_picked->name == e.name;
    e.labour = picked && m_picked->labour;
    if (e.labour) {
        // Runs the charge-item dialogs' labour or part checks and returns nullopt when any of them
        // fails or a zero is not confirmed.
        if (!ChargeItemChecks::LabourBoxesValid(e.name, txtEntryPrice, txtEntryQuantity) ||
            !ChargeItemChecks::LabourZeroesConfirmed(txtEntryPrice, txtEntryQuantity))
            return std::nullopt;
        e.itemType = m_picked->itemType;
        e.rateTypeId = m_picked->rateTypeId;
        e.rateTypeName = m_picked->rateTypeName;
    } else {
        if (!ChargeItemChecks::PartBoxesAccepted(e.name, txtEntryPrice, txtEntryQuantity) ||
            !ValidatePercentageField(txtEntryMarkup))
            return std::nullopt;
        e.itemId = picked ? m_picked->itemId : -1;
        e.itemType = picked ? m_picked->itemType : ItemType::Part;
        // The box holds a percentage and Entry stores a fraction: 25 becomes 0.25, and an empty or
        // unreadable box becomes 0.
        e.markup = float(ReadNumber(txtEntryMarkup->text()).value_or(0) / 100.0);
    }
    e.units = float(ReadNumber(txtEntryQuantity->text()).value_or(0));
    e.price = ReadCurrencyAmount(txtEntryPrice->text()).value_or(Currency());
    return e;
}

void QuoteEntryRow::addLine() {
    // Does nothing when no writer is set or the row is disabled.
    if (!m_writer || !isEnabled())
        return;
    const std::optional<Entry> entry = enteredLine();
    // When the writer returns false the row keeps its text, so the user can correct it and try
    // again.
    if (!entry || !m_writer(*entry))
        return;
    clear();
    txtEntryName->setFocus();
}

// Forgets the pick, reruns the search for the current text and opens the popup, so the line must
// be picked again from freshly read candidates.
void QuoteEntryRow::offerAgain() {
    m_picked.reset();
    showKind();
    offerCompletions(txtEntryName->text());
    txtEntryName->setFocus();
    m_completer->complete();
}

// Handles key presses for both the popup and the four boxes; every other event goes to QWidget's
// default filter.
bool QuoteEntryRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_completer->popup()) {
        // Enter or Tab on the line chosen in the list takes it and moves on to the quantity; with
        // none chosen the text stays as typed.
        QAbstractItemView* list = m_completer->popup();
        const QModelIndex current = list->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
             key->key() == Qt::Key_Tab) &&
            current.isValid() && list->selectionModel()->isSelected(current)) {
            list->hide();
            pick(current.data(kCandidateRole).toInt());
            return true;
        }
        // Other popup keys, including Esc and the arrows, return false so the completer handles
        // them.
        return false;
    }
    // Esc without modifiers in a box empties the whole row and returns to the description; Esc
    // with a modifier passes on.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        clear();
        txtEntryName->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
