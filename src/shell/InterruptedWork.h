#pragma once

#include <QString>
#include <QStringList>

// The name, in the program folder, of the journal of a restore that replaces several files.
inline const QString kRestoreJournalFileName = QStringLiteral("RESTORE.JOURNAL");

// Puts right what a run of the program that was stopped half way left in the program folder: a
// restore of several files is completed from its journal (or undone, when it stopped before every
// file was copied), then the temporary copies left in the folder and its Archive folder are
// deleted. Returns the problems met, as text for the user; empty when all went well.
QStringList FinishInterruptedWork(const QString& programFolder);
