#pragma once

#include <QString>

class frmQMain;

// Attaches Help > Open Sample Workshop: writes a fresh sample workshop into the program folder
// and opens it in place of the open quote database. With openAfterLogon (the "--sample" option)
// the sample is written now, before logon, and opened once the first user has logged on.
void AttachSampleWorkshop(frmQMain& main, bool openAfterLogon);

// Writes the sample into the program folder; a failure is shown to the user. The file's path,
// empty on failure.
QString WriteSampleWorkshop();
