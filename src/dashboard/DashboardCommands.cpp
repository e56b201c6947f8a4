/*
 * Adds the dashboard as a home tab and runs its DatabaseChanged each time the main window emits
 * CommandStatesRefreshed.
 */
#include "dashboard/DashboardCommands.h"

#include "dashboard/frmDashboard.h"
#include "shell/frmQMain.h"

#include <QTabWidget>

void AttachDashboard(frmQMain& main, Session& session) {
    auto* dashboard = new frmDashboard(session);
    main.AddHomeTab(QStringLiteral("&Job Board"), dashboard, QStringLiteral("&Dashboard"));
    QObject::connect(&main, &frmQMain::CommandStatesRefreshed, dashboard,
                     [dashboard] { dashboard->DatabaseChanged(); });
    // The tab is switched only when the home screen is a tab widget; the window is raised either
    // way.
    main.SetCommandHandler(QStringLiteral("mnuDashboardQMain"), [&main, dashboard] {
        if (auto* tabs = qobject_cast<QTabWidget*>(main.HomeScreen()))
            tabs->setCurrentWidget(dashboard);
        main.raise();
        main.activateWindow();
    });
}
