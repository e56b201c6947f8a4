/*
 * Drives a report run on a ReportEngine and turns its status into a PrintOutcome code.
 * PrintCrystalReport checks its arguments, copies them into the engine's properties, binds the
 * database paths to the engine's table slots and starts the run. CheckPrintJobOutcome then waits
 * through WaitForPrintJob, which polls the status while processing events, and maps the final
 * status to an outcome. Each return from PrintCrystalReport resets the status panel to Ready.
 * PrintReportTemplate resolves a template in the program folder and adds its standard data files.
 */
#include "printing/PrintCrystalReport.h"

#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/RuntimeError.h"
#include "printing/ReportEngine.h"
#include "ui/ErrorReporter.h"
#include "ui/Prompter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThread>

namespace {
const QString kModule = QStringLiteral("modTavrinProcs");
// Status text is set only when a panel was given.
constexpr qint64 kWaitInterval = 30000; // ms, the waiting timer

void showStatus(QLabel* panel, const QString& text) {
    if (panel)
        panel->setText(text);
}
} // namespace

void ClearUnusedDataFiles(ReportEngine& reportControl, int lastUsedSlot) {
    // Every slot from lastUsedSlot + 1 up to ReportEngine::kSlots - 1 gets an empty path.
    for (int slot = lastUsedSlot + 1; slot < ReportEngine::kSlots; ++slot)
        reportControl.SetDataFile(slot, QString());
}

int WaitForPrintJob(const std::function<int()>& jobStatus) {
    qint64 sinceQuestion = 0;
    qint64 total = 0;
    QDateTime timerStart = Clock::now();
    int status = jobStatus();
    while (status == 0) {
        // Events keep running so the window repaints and the engine can progress; the call returns
        // after at most 50 ms of event processing.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        status = jobStatus();
        const qint64 elapsed = timerStart.msecsTo(Clock::now());
        if (elapsed < kWaitInterval)
            continue;
        // The timer fired (once, however late it is seen).
        timerStart = timerStart.addMSecs(elapsed / kWaitInterval * kWaitInterval);
        sinceQuestion += kWaitInterval;
        total += kWaitInterval;
        // sinceQuestion is at least 30000 after any interval, so the question comes each time an
        // interval passes while the status is still 0.
        if (status != 0 || sinceQuestion <= 29999)
            continue;
        const MsgAnswer answer =
            MsgBox(QStringLiteral("The reporting operation has currently taken ") +
                       QString::number(double(total) / 1000.0) + QStringLiteral(" second(s).") +
                       QStringLiteral("\r\n\r\n") +
                       QStringLiteral("Do you want to continue to wait for it to complete?"),
                   MsgButtons::YesNo, MsgIcon::Question);
        // The -1 status ends the loop and is returned as the user stopping the wait; Yes restarts
        // the count.
        if (answer == MsgAnswer::No)
            status = -1;
        else
            sinceQuestion = 0;
    }
    return status;
}

int CheckPrintJobOutcome(const std::function<int()>& jobStatus) {
    try {
        // Statuses other than 5, 3 and -1, including any error status, map to Failed.
        switch (WaitForPrintJob(jobStatus)) {
        case 5:
            MsgBox(QStringLiteral("Reporting operation cancelled by user."), MsgButtons::OK,
                   MsgIcon::Warning);
            return PrintOutcome::Cancelled;
        case 3:
            return PrintOutcome::Completed;
        case -1:
            MsgBox(QStringLiteral("Reporting operation timed out."), MsgButtons::OK,
                   MsgIcon::Warning);
            return PrintOutcome::StoppedWaiting;
        default:
            return PrintOutcome::Failed;
        }
    } catch (const RuntimeError&) {
        return PrintOutcome::Failed;
    }
}

int PrintCrystalReport(QWidget* activeForm, ReportEngine& reportControl,
                       const QString& reportFileName, int destination,
                       const QString& selectionFormula, const QList<DataFileRange>& dataFiles,
                       std::optional<int> printFileType,
                       const std::optional<QString>& printFileName, QLabel* statusPanel) {
    int result = PrintOutcome::Failed;
    const auto trueFalse = [](bool b) {
        return b ? QStringLiteral("True") : QStringLiteral("False");
    };
    // Output to a file needs both the file type and the file name; without them nothing is
    // started.
    if (destination == ReportEngine::ToFile && (!printFileType || !printFileName)) {
        ReportInternalError(kModule, QStringLiteral("PrintCrystalReport"),
                            QStringLiteral("invalid argument combination - Destination = "
                                           "crptToFile, PrintFileType specified = ") +
                                trueFalse(printFileType.has_value()) +
                                QStringLiteral(" PrintFileName specified = ") +
                                trueFalse(printFileName.has_value()),
                            -6);
        showStatus(statusPanel, QStringLiteral("Ready"));
        return result;
    }
    if (!activeForm) {
        MsgBox(QStringLiteral("There is no active report to print."), MsgButtons::OK,
               MsgIcon::Information);
        showStatus(statusPanel, QStringLiteral("Ready"));
        return result;
    }
    try {
        // The text is set only on an enabled panel, but Ready is written on return whether or not
        // the panel is enabled.
        if (statusPanel && statusPanel->isEnabled())
            statusPanel->setText(QStringLiteral("Printing..."));
        if (destination == ReportEngine::ToFile) {
            reportControl.PrintFileType = printFileType;
            reportControl.PrintFileName = *printFileName;
        }
        reportControl.ReportFileName = reportFileName;
        reportControl.SelectionFormula = selectionFormula;
        reportControl.Destination = destination;
        reportControl.SetParentWindow(activeForm);

        int largest = -1;
        for (const DataFileRange& range : dataFiles) {
            // A negative FirstTable ends the list; later ranges are ignored.
            if (range.FirstTable < 0)
                break;
            for (int slot = range.FirstTable; slot <= range.LastTable; ++slot)
                reportControl.SetDataFile(slot, range.DatabasePath);
            // The highest slot bound decides what gets cleared. For example, ranges 0–3 and 4–7
            // leave slots from 8 upward empty. With no ranges bound, earlier slot paths stay as
            // they were.
            largest = qMax(largest, range.LastTable);
        }
        if (largest >= 0)
            ClearUnusedDataFiles(reportControl, largest);

        reportControl.PrintReport();
        // The engine's Status() is read on each poll, not once.
        result = CheckPrintJobOutcome([&reportControl] { return reportControl.Status(); });
    } catch (const RuntimeError& err) {
        ReportNonCriticalError(kModule, err, QStringLiteral("PrintCrystalReport::ErrorHandler"),
                               QString());
        result = PrintOutcome::Failed;
    }
    showStatus(statusPanel, QStringLiteral("Ready"));
    return result;
}

int PrintReportTemplate(QWidget* window, ReportEngine& reportControl, const QString& templateName,
                        int destination, const QString& selectionFormula,
                        const QString& quoteDbPath, const QString& configDbPath,
                        QLabel* statusPanel) {
    // No print file type or name is passed, so a file destination is refused by the check in
    // PrintCrystalReport.
    return PrintCrystalReport(window, reportControl, ProgramFolder::filePath(templateName),
                              destination, selectionFormula,
                              StandardDataFiles(templateName, quoteDbPath, configDbPath),
                              std::nullopt, std::nullopt, statusPanel);
}
