#pragma once

#include "BrowserFixture.h"
#include "ModalDialogHelper.h"
#include "browser/frmBrowse.h"
#include "catalogue/frmQueryBuilder.h"
#include "ui/frmSelectRec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// The browser opened on the test database, shown and active, driven through its controls.
class BrowserWindowFixture : public BrowserFixture {
protected:
    void openBrowser() {
        BrowserSession session;
        session.QuoteDB = database;
        session.ConfigDB = configDatabase;
        session.prompter = &prompter;
        session.reporter = &reporter;
        session.UserName = QStringLiteral("admin");
        session.SetBrowserActive = [this](bool active) { browserActive = active; };
        session.ShowHelp = [this] { ++helpShown; };
        browser = new frmBrowse(session);
        ASSERT_TRUE(browser->IsLoaded());
        browser->show();
        browser->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(browser));
    }
    void TearDown() override {
        if (browser) {
            browser->SetUnloadState(true);
            browser->close();
            delete browser.data();
        }
        QApplication::processEvents();
        if (expectNoReports && !reporter.reports().isEmpty()) {
            ADD_FAILURE() << reporter.reports().first().handlerOrProcedure.toStdString() << ": "
                          << reporter.reports().first().description.toStdString();
        }
        BrowserFixture::TearDown();
    }

    template <class T = QWidget> T* control(const char* name) {
        T* found = browser->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* box(const char* name) { return control<QLineEdit>(name); }
    QAction* action(const char* name) { return control<QAction>(name); }

    // Clicks the tab's caption as a user does.
    void clickTab(int tab) {
        QTabBar* bar = control<QTabWidget>("sstBrowse")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    // Types into a box after giving it the focus (the focus handlers run first).
    void type(QWidget* widget, const QString& text) {
        widget->setFocus();
        QTest::keyClicks(widget, text);
    }
    void type(const char* name, const QString& text) {
        QWidget* w = control(name);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            w = combo->lineEdit();
        type(w, text);
    }
    // Keys typed in the browser; the offscreen platform leaves a closed dialog active, so the
    // browser is made the active window first, as the desktop does.
    void keys(const QKeySequence& sequence) {
        if (QApplication::activeWindow() != browser) {
            QT_IGNORE_DEPRECATIONS(QApplication::setActiveWindow(browser);)
        }
        QWidget* target = browser->focusWidget();
        if (!target || target->window() != browser)
            target = browser.data();
        QTest::keySequence(target, sequence);
    }
    void save() { keys(QKeySequence(Qt::CTRL | Qt::Key_S)); }
    void addNew() { keys(QKeySequence(Qt::CTRL | Qt::Key_N)); }
    void navigate(const char* button) {
        QTest::mouseClick(control<QToolButton>(button), Qt::LeftButton);
    }

    // Answers the next record choice dialog with one of its buttons.
    static void chooseRecords(const char* button) {
        ModalDialogHelper::onNextShown<frmSelectRec>([button](frmSelectRec* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)),
                              Qt::LeftButton);
        });
    }

    // Clicks a toolbar button.
    void clickToolbar(const char* name) {
        QToolBar* bar = control<QToolBar>("tbrToolbar");
        QWidget* button = bar->widgetForAction(action(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Builds the condition in the query builder by typing it into its query box, then OK.
    static void findWith(const QString& condition, bool tick = false) {
        ModalDialogHelper::onNextShown<frmQueryBuilder>([condition, tick](frmQueryBuilder* qb) {
            auto* query = qb->findChild<QPlainTextEdit*>(QStringLiteral("txtQuery"));
            query->setFocus();
            QTest::keyClicks(query, condition);
            if (tick) {
                auto* box = qb->findChild<QCheckBox*>(QStringLiteral("chkSelectRecords"));
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            }
            QTest::mouseClick(qb->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        });
    }
    // The prompt texts shown since the last call.
    QStringList prompts() {
        QStringList texts;
        for (const auto& p : prompter.prompts())
            texts.append(p.text);
        prompter.clear();
        return texts;
    }

    QPointer<frmBrowse> browser;
    std::shared_ptr<Database> configDatabase; // none unless a test makes one
    bool browserActive = false;
    int helpShown = 0;
    bool expectNoReports = true;
};
