#pragma once

#include "support/DarkPalette.h"
#include "support/PrivateMainWindow.h"

#include "account/UserStore.h"
#include "app/VersionStore.h"
#include "app/views/ContentView.h"
#include "app/views/MainWindow.h"
#include "store/ObjectStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// What the Converter and Combiner screen tests share: the real main window at its
// opening size under a dark palette, screenshots, and driving a folder dialog.
namespace quorvel::test {

inline void saveShot(QWidget *widget, const QString &area, const QString &name)
{
    QTest::qWait(100); // let layouts and scroll bars settle
    const QString folder = QStringLiteral("/tmp/quorvel-shots/") + area;
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The application's main window on a private store, shown at its opening size.
struct ShownMainWindow : PrivateMainWindow {
    ShownMainWindow()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
    }

    template <class View>
    View *showTab(bool sideMenu)
    {
        QTabWidget *tabs = window->contentView()->tabs();
        auto *view = tabs->findChild<View *>();
        if (view)
            tabs->setCurrentWidget(view);
        window->contentView()->setSidebarVisible(sideMenu);
        QTest::qWait(50);
        return view;
    }
};

// Accepts the next folder dialog with `folder` once it is shown (the dialog runs
// modally, so this is set up before the click that opens it).
inline void acceptNextFolderDialog(const QString &folder)
{
    QTimer::singleShot(0, [folder] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return acceptNextFolderDialog(folder);
        dialog->setDirectory(QFileInfo(folder).absolutePath());
        dialog->selectFile(folder);
        static_cast<QDialog *>(dialog)->accept();
    });
}

// Cancels the next folder dialog once it is shown.
inline void cancelNextFolderDialog()
{
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return cancelNextFolderDialog();
        dialog->reject();
    });
}

// Every visible text of `root` has the room its text needs, and the screen
// never needs a sideways scroll bar.
inline void checkNothingSqueezed(QWidget *root, QScrollArea *scroll, const QString &where)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QString what = where + QStringLiteral(": ") + label->text();
        if (label->wordWrap())
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(what));
        else
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(what));
    }
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !button->text().isEmpty())
            QVERIFY2(button->width() >= button->sizeHint().width() && button->height() >= button->sizeHint().height(),
                     qPrintable(where + QStringLiteral(": ") + button->text()));
    }
    if (scroll)
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
}

} // namespace quorvel::test
