/*
 * Keeps, for one run of the editor, the quotes whose revision was already raised, and builds the
 * question asked before changing a quote that is no longer Quoted. promptNeeded reads the list,
 * Mark adds an id at most once, and Reset removes it so the next change asks again.
 */
#include "core/RevisionPromptList.h"

#include "core/QuoteCodes.h"

bool RevisionPromptList::QuoteRevisionIncrementedThisSession(qint32 quoteId) const {
    return m_quoteIds.contains(quoteId);
}

void RevisionPromptList::MarkQuoteAsRevisionIncremented(qint32 quoteId) {
    if (!m_quoteIds.contains(quoteId))
        m_quoteIds.append(quoteId);
}

void RevisionPromptList::ResetQuoteRevisionIncrementedThisSession(qint32 quoteId) {
    m_quoteIds.removeOne(quoteId);
}

bool RevisionPromptList::promptNeeded(qint32 quoteId, int jobStatus) const {
    return jobStatus != JobStatus::Quoted && !QuoteRevisionIncrementedThisSession(quoteId);
}

// The lines are joined with CR LF and the status is shown in upper case; revision 3 asks to go
// from '3' to '4'.
QString RevisionPromptList::promptText(qint32 quoteId, int jobStatus, int revision) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("The job status of quote number ") + QString::number(quoteId) +
           QStringLiteral(" is ") + ReturnJobStatus(jobStatus).toUpper() + QStringLiteral(".") +
           crlf + crlf +
           QStringLiteral("Any modification to this quote requires incrementing its revision "
                          "number.") +
           crlf + crlf +
           QStringLiteral("Increment the quote revision number from its current value of '") +
           QString::number(revision) + QStringLiteral("' to '") + QString::number(revision + 1) +
           QStringLiteral("' now?");
}
