#pragma once

#include "app/UpdateChecker.h"
#include "app/WebLinks.h"
#include "app/views/ContentTabs.h"
#include "app/views/UrlOpener.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

class QAction;

namespace quorvel {

class ContentView;
class VersionStore;

// The application's one window: the content view and the application menu with
// "Check for Updates…", whose enabled state follows the update checker.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize contentSize{1100, 800};

    MainWindow(const ContentEnvironment &environment, VersionStore *versionStore, WebLinks::SiteLinks links,
               UrlOpener openUrl, QWidget *parent = nullptr);

    ContentView *contentView() const { return m_content; }
    QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    // The answer to the last check the user asked for, while it is shown.
    QMessageBox *updateResultBox() const { return m_resultBox; }

    // Gives the application's first window its opening size; nothing without one.
    static void sizeFirstWindow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showUpdateResult(const UpdateCheckResult &result);

    VersionStore *m_versionStore;
    WebLinks::SiteLinks m_links;
    UrlOpener m_openUrl;
    ContentView *m_content = nullptr;
    QAction *m_checkForUpdates = nullptr;
    QPointer<QMessageBox> m_resultBox;
};

} // namespace quorvel
