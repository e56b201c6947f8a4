#include "quoteeditor/JobStatusText.h"

#include "ui/ErrorReporter.h"
#include "core/QuoteCodes.h"

QString JobStatusText(int jobStatus) {
    if (const auto fault = JobStatusFault(QStringLiteral("ReturnJobStatus"), jobStatus))
        ReportInternalFaults({*fault});
    return ReturnJobStatus(jobStatus);
}
