#pragma once

#include "database/LineAssociations.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QuoteDocument;
class frmQuote;
struct Session;

// The quote window's "Suggested" pane: the items the workshop's quotes usually hold with this
// quote's lines and it lacks, each with its share. Add puts the item on the view shown through
// the quote's document, priced from the current catalogue and the quote's rate class, as a
// template's lines are; Dismiss leaves it out for this quote from then on.
class SuggestedItemsPanel : public QWidget {
    Q_OBJECT
public:
    SuggestedItemsPanel(Session& session, frmQuote& quote, QWidget* parent = nullptr);

    // Follows the document's lines from now on.
    void SetDocument(QuoteDocument* document);
    // Reads the suggestions again.
    void Refresh();
    int OpenCount() const { return int(m_suggestions.size()); }
    // "This quote has 2 open suggestions." in the pane's note, kept up to date from then on;
    // hidden when there are none.
    void ShowOpenNote();

    void AddSuggestion(int index);
    void DismissSuggestion(int index);

private:
    void ShowSuggestions();

    Session& m_session;
    frmQuote& m_quote;
    QuoteDocument* m_document = nullptr;
    QList<LineAssociations::Suggestion> m_suggestions;
    bool m_noteShown = false;

    QLabel* lblSuggested;
    QLabel* lblSuggestedNote;
    QVBoxLayout* m_rows;
};
