/*
 * Tests WindowGeometry, which is handed a QSettings. It stores the frame, splitter sizes and
 * header section widths of a named program window when the window closes, and puts them back when
 * a window of that name is shown. A saved frame that lies off every screen, or a header whose
 * column count has changed, is not restored. A window bigger than its screen is shrunk to fit, and
 * message boxes and unnamed dialogs write nothing. Each test gets its own settings file in a
 * temporary folder.
 */
#include "ui/WindowGeometry.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A dialog of the program's own: a splitter between a list and a box.
class frmSample : public QDialog {
    Q_OBJECT
public:
    // The object names are what the stored values are keyed by; the saved frame sits under
    // Windows/frmSample/frame, as the second test writes it directly.
    frmSample() {
        setObjectName("frmSample");
        auto* layout = new QVBoxLayout(this);
        splMain = new QSplitter(this);
        splMain->setObjectName("splMain");
        grdLines = new QTableWidget(4, 3, splMain);
        grdLines->setObjectName("grdLines");
        splMain->addWidget(grdLines);
        splMain->addWidget(new QWidget(splMain));
        layout->addWidget(splMain);
        resize(400, 300);
    }
    QSplitter* splMain;
    QTableWidget* grdLines;
};

class WindowGeometryTest : public testing::Test {
protected:
    // The keeper holds only a raw pointer to settings, and members are destroyed in reverse order
    // (keeper, then settings, then folder), so settings outlives it.
    void SetUp() override {
        settings = std::make_unique<QSettings>(folder.filePath("user.ini"), QSettings::IniFormat);
        keeper = std::make_unique<WindowGeometry>(settings.get());
    }
    // Shows a first dialog, arranges it as a user would and closes it.
    void arrangeAndClose() {
        frmSample first;
        first.show();
        // Every change here departs from the constructor's 400x300 size and default sizes, so the
        // second dialog can match them only through what was saved.
        first.setGeometry(QRect(60, 40, 520, 380));
        first.splMain->setSizes({100, 400});
        first.grdLines->horizontalHeader()->resizeSection(1, 170);
        first.close();
    }

    QTemporaryDir folder;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<WindowGeometry> keeper;
};

TEST_F(WindowGeometryTest, AWindowComesBackAsTheUserLeftIt) {
    arrangeAndClose();
    frmSample second;
    second.show();
    EXPECT_EQ(second.geometry(), QRect(60, 40, 520, 380));
    // The first splitter pane is allowed 2 pixels of slack rather than an exact 100.
    EXPECT_NEAR(second.splMain->sizes().value(0), 100, 2);
    EXPECT_EQ(second.grdLines->horizontalHeader()->sectionSize(1), 170);
}

TEST_F(WindowGeometryTest, WhatNoLongerFitsIsLeftAsTheProgramPutsIt) {
    arrangeAndClose();
    // Saved on a screen that has gone, and a list that has gained a column since.
    const QRect screens = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    // A frame placed 100 pixels past the right edge of the whole virtual desktop fits no screen,
    // so it must not be restored.
    settings->setValue("Windows/frmSample/frame", QRect(screens.right() + 100, 40, 520, 380));
    frmSample second;
    // With a fourth column, the saved section widths no longer match the header, so width 170 must
    // not come back.
    second.grdLines->setColumnCount(4);
    second.show();
    EXPECT_EQ(second.size(), QSize(400, 300));
    EXPECT_NE(second.grdLines->horizontalHeader()->sectionSize(1), 170);
    // The splitter keeps its proportions in the smaller window.
    const QList<int> sizes = second.splMain->sizes();
    // The saved sizes 100 and 400 are in a ratio of 1 to 4, so first times 4 divided by second
    // near 1.0 shows that the ratio survived in the unchanged 400x300 window.
    EXPECT_NEAR(sizes.value(0) * 4.0 / sizes.value(1), 1.0, 0.05);
}

TEST_F(WindowGeometryTest, AWindowTooBigForItsScreenIsMadeToFitIt) {
    frmSample big;
    const QRect screen = big.screen()->availableGeometry();
    big.resize(screen.width() + 400, screen.height() + 300);
    big.move(screen.left() + 50, screen.top() + 80);
    big.show();
    // On failure, the frame's actual width and height are printed to show how far it overran the
    // available area.
    EXPECT_TRUE(screen.contains(big.frameGeometry()))
        << big.frameGeometry().width() << "x" << big.frameGeometry().height();
}

TEST_F(WindowGeometryTest, QtsOwnDialogsAndUnnamedWindowsAreNotKept) {
    QMessageBox box;
    box.setObjectName("box");
    box.show();
    box.close();
    QDialog unnamed;
    unnamed.show();
    unnamed.close();
    // Any key at all would mean that the message box or the unnamed dialog had been saved.
    EXPECT_TRUE(settings->allKeys().isEmpty()) << settings->allKeys().join(", ").toStdString();
}

} // namespace

#include "WindowGeometry_test.moc"
