#pragma once

#include <QString>

// The name of a job status as the quote windows show it (ReturnJobStatus). A code that is none of
// the four is reported (-9) and shows as "".
QString JobStatusText(int jobStatus);
