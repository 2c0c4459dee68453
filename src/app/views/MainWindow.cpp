/*
 * Builds the main window around a ContentView, adds the application menu and reports the results
 * of update checks. The menu action starts a check on the UpdateChecker obtained from the version
 * store. The answer comes back through checkFinished, and showUpdateResult presents it if the user
 * asked for it. The window keeps its own copies of the links and the URL opener for the download
 * button.
 */
#include "app/views/MainWindow.h"

#include "app/VersionStore.h"
#include "app/views/ContentView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

namespace quorvel {

namespace {

// A message box shows its informative text as rich text when it looks like
// markup, and opens the links in it; texts that come from a server stay text.
void setPlainInformativeText(QMessageBox *box, const QString &text)
{
    // The text must be set first, because the label is then found by comparing its text with this
    // one.
    box->setInformativeText(text);
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == text)
            label->setTextFormat(Qt::PlainText);
    }
}

} // namespace

MainWindow::MainWindow(const ContentEnvironment &environment, VersionStore *versionStore,
                       WebLinks::SiteLinks links, UrlOpener openUrl, QWidget *parent)
    : QMainWindow(parent), m_versionStore(versionStore), m_links(links), m_openUrl(openUrl)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorvel"));
    // The members took their copies in the initializer list, so both arguments can be moved here.
    // After this line use m_links and m_openUrl, not the parameters.
    m_content = new ContentView(environment, versionStore, std::move(links), std::move(openUrl), this);
    setCentralWidget(m_content);

    QMenu *appMenu = menuBar()->addMenu(QStringLiteral("&Quorvel"));
    appMenu->setObjectName(QStringLiteral("applicationMenu"));
    QAction *about = appMenu->addAction(QStringLiteral("About Quorvel"));
    about->setObjectName(QStringLiteral("aboutAction"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("About Quorvel"),
                           QStringLiteral("Quorvel %1").arg(m_versionStore->currentVersion()));
    });

    m_checkForUpdates = appMenu->addAction(QStringLiteral("Check for Updates…"));
    m_checkForUpdates->setObjectName(QStringLiteral("checkForUpdatesAction"));
    m_checkForUpdates->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U));
    m_checkForUpdates->setShortcutContext(Qt::ApplicationShortcut);
    UpdateChecker *checker = versionStore->updaterController();
    // The signal reports later changes alone, so the starting state is read once by hand.
    m_checkForUpdates->setEnabled(checker->canCheckForUpdates());
    connect(checker, &UpdateChecker::canCheckForUpdatesChanged, m_checkForUpdates, &QAction::setEnabled);
    connect(m_checkForUpdates, &QAction::triggered, checker, &UpdateChecker::checkForUpdates);
    // Results of checks the user did not start are dropped here, without a message.
    connect(checker, &UpdateChecker::checkFinished, this, [this](const UpdateCheckResult &result) {
        if (result.interactive)
            showUpdateResult(result);
    });

    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(QStringLiteral("Quit Quorvel"));
    quit->setObjectName(QStringLiteral("quitAction"));
    // Ctrl+Q by name: the platform theme's Quit keys are empty under some
    // themes (qt6ct, the offscreen one), which would leave the command keyless.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // Closing the windows lets each one receive its close event and refuse. The application then
    // ends by Qt's default rule, when the last window has closed.
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    resize(contentSize);
}

void MainWindow::sizeFirstWindow()
{
    // Popovers and message boxes can be top-level widgets too, so the cast picks out the main
    // window among them.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget)) {
            window->resize(contentSize);
            return;
        }
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window, and must not undo the size the user chose.
    if (!event->spontaneous())
        sizeFirstWindow();
}

void MainWindow::showUpdateResult(const UpdateCheckResult &result)
{
    // At most one result is shown at a time. The old box deletes itself on closing, and the
    // QPointer keeps m_resultBox from dangling after that.
    if (m_resultBox)
        m_resultBox->close();
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("updateResultBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Software Update"));
    const QString current = m_versionStore->currentVersion();
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::updateFound: {
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("A new version of Quorvel is available!"));
        // Passing both values to one arg call fills the places in a single pass, so a "%2" inside
        // the version text from the result stays as it is. Chained calls would replace it with the
        // current version.
        setPlainInformativeText(
            box, QStringLiteral("Quorvel %1 is now available — you have %2.").arg(result.version, current));
        const QUrl page = WebLinks::isBrowsable(result.downloadURL) ? result.downloadURL : m_links.downloadURL;
        if (WebLinks::isBrowsable(page)) {
            QPushButton *download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
            download->setObjectName(QStringLiteral("downloadButton"));
            // The page is captured by value because the click comes after this function has
            // returned, when the local variable no longer exists.
            connect(download, &QPushButton::clicked, this, [this, page] { m_openUrl(page); });
        }
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        break;
    }
    case UpdateCheckResult::Outcome::noUpdate:
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("You’re up to date!"));
        setPlainInformativeText(box,
                                QStringLiteral("Quorvel %1 is currently the newest version available.").arg(current));
        box->addButton(QMessageBox::Ok);
        break;
    case UpdateCheckResult::Outcome::failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(QStringLiteral("Could not check for updates."));
        setPlainInformativeText(box, result.error);
        box->addButton(QMessageBox::Ok);
        break;
    }
    m_resultBox = box;
    // open returns at once and leaves the box modal to this window, which is why the box lives on
    // the heap and deletes itself.
    box->open();
}

} // namespace quorvel
