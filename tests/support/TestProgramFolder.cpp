/*
 * Points the program folder at this object's fresh temporary folder on construction.
 */
#include "TestProgramFolder.h"

#include "core/ProgramFolder.h"

TestProgramFolder::TestProgramFolder() {
    ProgramFolder::setPath(m_dir.path());
}
