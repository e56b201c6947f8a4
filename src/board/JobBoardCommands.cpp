#include "board/JobBoardCommands.h"

#include "board/frmJobBoard.h"
#include "shell/frmQMain.h"

#include <QLayout>
#include <QScreen>

void AttachJobBoard(frmQMain& main, Session& session, QuoteEditorHost& editors) {
    auto* board = new frmJobBoard(session, editors);
    main.SetHomeScreen(board);
    QObject::connect(&main, &frmQMain::CommandStatesRefreshed, board, [&main, board] {
        const bool wasShown = !board->isHidden();
        board->DatabaseChanged();
        const bool shown = !board->isHidden();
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
