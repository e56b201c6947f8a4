#pragma once

#include <QString>

// The program's version text, as shown in the captions and the About box.
inline QString ProgramVersionText() {
    return QStringLiteral(TAVRIN_VERSION);
}
