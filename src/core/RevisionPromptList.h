#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The quotes whose revision prompt was answered while the quote editor is open. A change to the
// lines of a quote that has left the Quoted status asks once per quote and run.
class RevisionPromptList {
public:
    bool QuoteRevisionIncrementedThisSession(qint32 quoteId) const;
    void MarkQuoteAsRevisionIncremented(qint32 quoteId);
    // The quote's status went back to Quoted: its next change asks again.
    void ResetQuoteRevisionIncrementedThisSession(qint32 quoteId);

    // Whether a change to this quote's lines asks to raise its revision.
    bool promptNeeded(qint32 quoteId, int jobStatus) const;

    // The question put to the user; jobStatus must be a valid status.
    static QString promptText(qint32 quoteId, int jobStatus, int revision);

private:
    QList<qint32> m_quoteIds;
};
