#pragma once

#include "quote/RevisionQuestion.h"

class QWidget;

// The revision question as the quote editor asks it: the general message dialog with "&Yes" and
// "&No"; its close box leaves the question cancelled.
class RevisionDialogQuestion : public RevisionQuestion {
public:
    explicit RevisionDialogQuestion(QWidget* parent) : m_parent(parent) {}

    Answer askToIncrementRevision(const QString& text) override;

private:
    QWidget* m_parent;
};
