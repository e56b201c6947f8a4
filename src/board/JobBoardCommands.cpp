#include "board/JobBoardCommands.h"

#include "board/frmJobBoard.h"
#include "shell/frmQMain.h"
#include "ui/Session.h"

#include <QLayout>
#include <QScreen>
#include <QTabWidget>

void AttachJobBoard(frmQMain& main, Session& session, QuoteEditorHost& editors) {
    auto* board = new frmJobBoard(session, editors);
    main.SetHomeScreen(board);
    QObject::connect(&main, &frmQMain::CommandStatesRefreshed, board, [&main, &session, board] {
        // The board, or the tabs holding it beside other pages.
        QWidget* home = main.HomeScreen();
        const bool wasShown = !home->isHidden();
        board->DatabaseChanged();
        if (auto* tabs = qobject_cast<QTabWidget*>(home)) {
            // The tabs show while a database is open; the board only when its tab is chosen.
            tabs->setVisible(session.TavrinDB != nullptr);
            board->setVisible(tabs->currentWidget() == board);
        }
        const bool shown = !home->isHidden();
        if (shown == wasShown || !main.isVisible() || main.isMaximized())
            return;
        if (shown) {
            // The frame's own height is kept out of the screen's height.
            const QRect available = main.screen()->availableGeometry();
            main.resize(main.width(),
                        available.height() - (main.frameGeometry().height() - main.height()));
        } else {
            // Back to the bar it starts as, once the layouts know the board is gone.
            main.centralWidget()->layout()->activate();
            main.layout()->activate();
            main.resize(main.width(), main.sizeHint().height());
        }
    });
}
