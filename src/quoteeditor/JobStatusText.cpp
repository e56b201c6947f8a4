/*
 * Maps a job status code to the name the quote windows show, reporting an unknown code as an
 * internal fault first.
 */
#include "quoteeditor/JobStatusText.h"

#include "core/QuoteCodes.h"
#include "ui/ErrorReporter.h"

QString JobStatusText(int jobStatus) {
    if (const auto fault = JobStatusFault(QStringLiteral("ReturnJobStatus"), jobStatus))
        ReportInternalFaults({*fault});
    return ReturnJobStatus(jobStatus);
}
