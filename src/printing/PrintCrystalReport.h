#pragma once

#include "report/StandardDataFiles.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QWidget;
class ReportEngine;

// Outcomes of PrintCrystalReport and CheckPrintJobOutcome.
namespace PrintOutcome {
inline constexpr int Completed = 3;
inline constexpr int Cancelled = 5;
inline constexpr int StoppedWaiting = -1;
inline constexpr int Failed = -2;
} // namespace PrintOutcome

// Runs a template: binds the data files, starts the run on the engine, waits for it and returns
// 3 (completed), 5 (cancelled by the user), -1 (the user stopped waiting) or -2 (failed or
// refused). `activeForm` is the calling window (none: nothing to print); `statusPanel` the first
// panel of the caller's status bar, showing "Printing..." meanwhile. Destination 2 (file) needs
// both the print file type and name.
int PrintCrystalReport(QWidget* activeForm, ReportEngine& reportControl,
                       const QString& reportFileName, int destination,
                       const QString& selectionFormula, const QList<DataFileRange>& dataFiles,
                       std::optional<int> printFileType = std::nullopt,
                       const std::optional<QString>& printFileName = std::nullopt,
                       QLabel* statusPanel = nullptr);

// Empties the data file of every slot above lastUsedSlot, up to slot 15.
void ClearUnusedDataFiles(ReportEngine& reportControl, int lastUsedSlot);

// Waits while the job status is 0, letting events run; every 30 seconds of waiting (read from
// the Clock) asks whether to go on. Gives the final status, or -1 when the user stopped waiting.
int WaitForPrintJob(const std::function<int()>& jobStatus);

// Waits for the job and maps its status to 3, 5, -1 or -2, with the cancel and time-out messages.
int CheckPrintJobOutcome(const std::function<int()>& jobStatus);

// Runs a delivered template of the program folder to the window (0) or the printer (1) with its
// standard binding: the entry point of the browser's record lists and other callers.
int PrintReportTemplate(QWidget* window, ReportEngine& reportControl, const QString& templateName,
                        int destination, const QString& selectionFormula,
                        const QString& quoteDbPath, const QString& configDbPath,
                        QLabel* statusPanel = nullptr);
