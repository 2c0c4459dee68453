#pragma once

#include "support/DarkPalette.h"
#include "support/PrivateMainWindow.h"

#include "account/UserStore.h"
#include "app/VersionStore.h"
#include "app/WebLinks.h"
#include "app/views/ContentView.h"
#include "app/views/MainWindow.h"
#include "screen/PokerLogView.h"
#include "store/ObjectStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace quorvel::test {

// The application's real window (side menu, tabs, the Session screen with its
// real display listing) on a private store, as a user first meets it.
struct SessionWindow : PrivateMainWindow {
    ContentView &content() const { return *window->contentView(); }
    PokerLogView &screen() const
    {
        auto *screen = window->findChild<PokerLogView *>();
        if (!screen)
            qFatal("no Session screen");
        return *screen;
    }

    // Shows the window at its opening size and waits until the Session screen
    // has appeared (its display listing answered, with displays or an error).
    bool show()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        window->activateWindow();
        return QTest::qWaitFor([this] { return screen().hasAppeared(); }, 5000);
    }

    // Lets layouts, deferred resizes and scroll bars settle.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    }
};

// Forgets what earlier tests of the process stored: settings and presets.
inline void forgetStoredState()
{
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    QDir(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
             .filePath(QStringLiteral("Quorvel_ROIPresets")))
        .removeRecursively();
}

// Light (the Fusion default) or dark, for every widget made from now on.
inline void useAppearance(bool dark)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(dark ? quorvel::test::darkPalette() : QApplication::style()->standardPalette());
}

// Saves a picture under /tmp/quorvel-shots/screen/ for a person to look at.
inline void saveShot(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral("/tmp/quorvel-shots/screen");
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Runs a test on an offscreen screen of 1920 × 1080 (the default one is
// smaller than the window) and on private settings.
#define QUORVEL_SESSION_WINDOW_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char **argv)                                                                                \
    {                                                                                                              \
        QTemporaryDir home;                                                                                        \
        const QString config = QDir(home.path()).filePath(QStringLiteral("screens.json"));                         \
        QFile file(config);                                                                                        \
        if (!file.open(QIODevice::WriteOnly))                                                                      \
            return 2;                                                                                              \
        file.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,)"              \
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})");                                  \
        file.close();                                                                                              \
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());                              \
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit());            \
        qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit());                \
        QApplication app(argc, argv);                                                                              \
        QApplication::setOrganizationName(QStringLiteral("Quorvel"));                                              \
        QApplication::setApplicationName(QStringLiteral("Quorvel"));                                               \
        TestClass test;                                                                                            \
        return QTest::qExec(&test, argc, argv);                                                                    \
    }

} // namespace quorvel::test
