/*
 * Side panel for a quote window that lists lines usually quoted with the quote's current lines but
 * missing from it, each with Add and Dismiss buttons. After SetDocument, each linesChanged signal
 * makes Refresh ask LineAssociations for suggestions and rebuild the rows through ShowSuggestions.
 * Add prices one line as a template line and inserts it into the view shown through the document.
 * Dismiss records the choice in the database and refreshes. Rows refer to suggestions by index
 * into m_suggestions, and each rebuild keeps the two in step.
 */
#include "quoteeditor/SuggestedItemsPanel.h"

#include "core/RuntimeError.h"
#include "database/Database.h"
#include "quote/QuoteDocument.h"
#include "quote/RepairTemplatePricing.h"
#include "quote/RepairTemplateStore.h"
#include "quoteeditor/frmQuote.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"
#include "ui/Session.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kModule = QStringLiteral("frmQuote");
const QString kCaption = QStringLiteral("Suggested");

// 1 gives "1 open suggestion", 4 gives "4 open suggestions".
QString SuggestionsText(int n) {
    return QString::number(n) +
           (n == 1 ? QStringLiteral(" open suggestion") : QStringLiteral(" open suggestions"));
}

} // namespace

// Builds the panel empty; the closing ShowSuggestions needs m_rows, so it comes last, and with no
// suggestions yet it shows the nothing-to-suggest text.
SuggestedItemsPanel::SuggestedItemsPanel(Session& session, frmQuote& quote, QWidget* parent)
    : QWidget(parent), m_session(session), m_quote(quote) {
    setObjectName(QStringLiteral("fraSuggested"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(kCaption);
    outer->addWidget(group);
    auto* layout = new QVBoxLayout(group);
    lblSuggestedNote = new QLabel;
    lblSuggestedNote->setObjectName(QStringLiteral("lblSuggestedNote"));
    lblSuggestedNote->setWordWrap(true);
    lblSuggestedNote->setFrameShape(QFrame::StyledPanel);
    lblSuggestedNote->setStyleSheet(QStringLiteral("QLabel { background: palette(tooltip-base); "
                                                   "color: palette(tooltip-text); padding: 3px }"));
    lblSuggestedNote->hide();
    layout->addWidget(lblSuggestedNote);
    lblSuggested = new QLabel;
    lblSuggested->setObjectName(QStringLiteral("lblSuggested"));
    lblSuggested->setWordWrap(true);
    layout->addWidget(lblSuggested);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    // The stretch stays as the last item: rows are inserted before it, and a rebuild removes every
    // item but it.
    m_rows->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    setMinimumWidth(200);
    setMaximumWidth(260);
    ShowSuggestions();
}

void SuggestedItemsPanel::SetDocument(QuoteDocument* document) {
    m_document = document;
    // Each change to the document's lines rebuilds the suggestions.
    connect(document, &QuoteDocument::linesChanged, this, &SuggestedItemsPanel::Refresh);
}

void SuggestedItemsPanel::Refresh() {
    // Cleared first, so a missing or unloaded document, no TavrinDB, or a failed query leaves an
    // empty list and the nothing-to-suggest text.
    m_suggestions.clear();
    if (m_document && m_document->isLoaded() && m_session.TavrinDB) {
        try {
            // Thresholds are read through a raw pointer, which is null when the session has no
            // config database.
            m_suggestions = LineAssociations(*m_session.TavrinDB)
                                .Suggest(m_document->quoteId(), m_document->lines(),
                                         LineAssociations::ThresholdsOf(m_session.ConfigDB.get()));
        } catch (const RuntimeError& err) {
            ReportNonCriticalError(kModule, err, QStringLiteral("RefreshSuggested:ErrorHandler"));
        }
    }
    ShowSuggestions();
}

void SuggestedItemsPanel::ShowSuggestions() {
    // Removes every row but the trailing stretch; rows are hidden and detached now but deleted
    // later by the event loop, so a clicked button's row outlives its click handler.
    while (m_rows->count() > 1) {
        // A row may be the one whose button is being clicked.
        QLayoutItem* item = m_rows->takeAt(0);
        QWidget* row = item->widget();
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
        delete item;
    }
    if (m_suggestions.isEmpty()) {
        lblSuggested->setText(QStringLiteral("Nothing to suggest for this quote's lines."));
        lblSuggestedNote->hide();
        m_noteShown = false;
        return;
    }
    lblSuggested->setText(QStringLiteral("Usually quoted with these lines and missing here:"));
    // The count note is kept, with its count updated, only if it was showing before the rebuild.
    if (m_noteShown)
        ShowOpenNote();
    // Row i is inserted at index i, before the stretch, and its buttons carry i, so each index
    // matches m_suggestions until the next rebuild.
    for (int i = 0; i < m_suggestions.size(); ++i) {
        const LineAssociations::Suggestion& s = m_suggestions[i];
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("fraSuggestion"));
        row->setFrameShape(QFrame::StyledPanel);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(4, 4, 4, 4);
        // The label renders rich text because of the bold tags, so the line name and the reason
        // are HTML-escaped to show as written.
        auto* name = new QLabel(QStringLiteral("<b>%1</b><br>in %2 % of quotes with %3")
                                    .arg(s.line.name.toHtmlEscaped())
                                    .arg(s.percent())
                                    .arg(s.because.toHtmlEscaped()));
        name->setObjectName(QStringLiteral("lblSuggestion"));
        name->setWordWrap(true);
        rowLayout->addWidget(name);
        auto* buttons = new QHBoxLayout;
        auto* add = new QToolButton;
        add->setObjectName(QStringLiteral("cmdAddSuggestion"));
        add->setText(QStringLiteral("&Add"));
        add->setToolTip(QStringLiteral("Add '%1' to the view shown").arg(s.line.name));
        add->setAccessibleName(QStringLiteral("Add %1").arg(s.line.name));
        auto* dismiss = new QToolButton;
        dismiss->setObjectName(QStringLiteral("cmdDismissSuggestion"));
        dismiss->setText(QStringLiteral("Dismiss"));
        dismiss->setToolTip(
            QStringLiteral("Do not suggest '%1' for this quote again").arg(s.line.name));
        dismiss->setAccessibleName(QStringLiteral("Dismiss %1").arg(s.line.name));
        buttons->addWidget(add);
        buttons->addWidget(dismiss);
        buttons->addStretch();
        rowLayout->addLayout(buttons);
        connect(add, &QToolButton::clicked, this, [this, i] { AddSuggestion(i); });
        connect(dismiss, &QToolButton::clicked, this, [this, i] { DismissSuggestion(i); });
        m_rows->insertWidget(i, row);
    }
}

void SuggestedItemsPanel::ShowOpenNote() {
    if (m_suggestions.isEmpty()) {
        lblSuggestedNote->hide();
        m_noteShown = false;
        return;
    }
    lblSuggestedNote->setText(QStringLiteral("This quote has ") +
                              SuggestionsText(int(m_suggestions.size())) + QLatin1Char('.'));
    lblSuggestedNote->show();
    m_noteShown = true;
}

void SuggestedItemsPanel::AddSuggestion(int index) {
    // The index is checked against the current list, so a click that is out of range for it does
    // nothing.
    if (!m_document || index < 0 || index >= m_suggestions.size() || !m_session.TavrinDB)
        return;
    // Copied, because if the insert makes the document emit linesChanged, Refresh replaces
    // m_suggestions and rebuilds the rows.
    const LineAssociations::Suggestion s = m_suggestions[index];
    try {
        // The suggested line is priced as a one-line template for the quote, the view shown and
        // its RateClass, and its rate type name goes with its ID into the insert.
        const RepairTemplatePricing::Priced priced = RepairTemplatePricing::price(
            *m_session.TavrinDB, {RepairTemplateLine::fromQuoteLine(s.line)}, m_document->quoteId(),
            m_quote.View(), m_document->field(QStringLiteral("RateClass")).toString());
        const QuoteDocument::LinesInsert inserted =
            m_document->InsertLines(priced.lines, {{s.line.rateTypeId, s.rateTypeName}});
        // A refused line shows the document's reason; any other failure is reported as runtime
        // error -1 and nothing more is shown.
        if (inserted.failure == QuoteDocument::LineFailure::Refused) {
            MsgBox(QStringLiteral("The line '") + inserted.name +
                       QStringLiteral("' was not added: ") + inserted.refusal,
                   MsgButtons::OK, MsgIcon::Warning, kCaption);
            return;
        }
        if (!inserted.ok()) {
            ReportNonCriticalError(
                kModule,
                RuntimeError(-1,
                             QStringLiteral("error adding the suggested line '") + inserted.name +
                                 QLatin1Char('\''),
                             kModule),
                QStringLiteral("AddSuggestion:ErrorHandler"));
            return;
        }
        // A line with no price is inserted at zero and named so the user can enter its price.
        if (!priced.unpriced.isEmpty())
            MsgBox(
                QStringLiteral("This line was added with a price of zero; enter its price:\n\n") +
                    priced.unpriced.join(QLatin1Char('\n')),
                MsgButtons::OK, MsgIcon::Information, kCaption);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("AddSuggestion:ErrorHandler"));
    }
}

void SuggestedItemsPanel::DismissSuggestion(int index) {
    if (!m_document || index < 0 || index >= m_suggestions.size() || !m_session.TavrinDB)
        return;
    try {
        // Stored against the quote and the suggestion's key.
        LineAssociations(*m_session.TavrinDB)
            .Dismiss(m_document->quoteId(), m_suggestions[index].key);
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("DismissSuggestion:ErrorHandler"));
    }
    // Refreshes even when the dismiss failed, rebuilding the rows from the database.
    Refresh();
}
