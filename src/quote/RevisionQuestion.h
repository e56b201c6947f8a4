#pragma once

#include <QString>

// The question a quote document puts before it raises a quote's revision number. The window
// that shows the quote answers it (in the editor: the general message dialog with "&Yes" and
// "&No"); tests answer it directly.
class RevisionQuestion {
public:
    enum class Answer { Yes, No, Cancelled };

    virtual ~RevisionQuestion() = default;
    // text is the whole question ("The job status of quote number ...").
    virtual Answer askToIncrementRevision(const QString& text) = 0;
};
