#include "app/BuildSettings.h"
#include "app/QuorvelApp.h"
#include "app/WebLinks.h"
#include "app/views/MainWindow.h"
#include "app/views/StartupFailure.h"
#include "app/views/UrlOpener.h"
#include "recognition/text/VisionQueue.h"
#include "widgets/controls/WheelFocusGuard.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(quorvel::BuildSettings::applicationVersion());
    // Before any widget: a wheel over a panel scrolls it, whatever control lies under the pointer.
    quorvel::WheelFocusGuard::install();

    quorvel::QuorvelApp app;
    if (auto started = app.start(); !started) {
        // Nothing works without the store: stop before the main window exists,
        // once the user has seen why.
        const QString message = QStringLiteral("Could not create ModelContainer: %1").arg(started.error());
        std::fputs((message + QLatin1Char('\n')).toUtf8().constData(), stderr);
        quorvel::StartupFailure::report(message);
        return EXIT_FAILURE;
    }

    // The text readers take longer to create than a frame takes to read: they are
    // made now, on their own threads, while the window comes up.
    quorvel::VisionQueue::prepare();

    const quorvel::ContentEnvironment environment{app.sharedModelContainer(), app.userStore()};
    quorvel::MainWindow window(environment, app.versionStore(),
                               quorvel::WebLinks::siteLinks(quorvel::BuildSettings::websiteUrl()),
                               quorvel::desktopUrlOpener());
    window.show();
    return application.exec();
}
