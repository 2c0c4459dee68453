// The Annotator tab as the main window shows it, at the window's default size
// with the side menu open and closed, under a dark Fusion palette. Each state
// is saved to /tmp/quorvel-shots/annotator/ for a person to look at; the checks
// here are what can be told without eyes: nothing of the header or the editor
// lies outside the tab or overlaps.
#include "AnnotatorFixtures.h"
#include "account/MemorySecretStore.h"
#include "support/DarkPalette.h"

#include "account/UserStore.h"
#include "annotator/VisualizerViewModel.h"
#include "annotator/views/VisualizerView.h"
#include "app/VersionStore.h"
#include "app/WebLinks.h"
#include "app/views/ContentView.h"
#include "app/views/MainWindow.h"
#include "store/ObjectStore.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using quorvel::test::darkPalette;

namespace {

void saveShot(QWidget *window, const QString &name)
{
    QTest::qWait(150);
    const QString folder = QStringLiteral("/tmp/quorvel-shots/annotator");
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestAnnotatorScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        m_dir = std::make_unique<QTemporaryDir>();
        auto store = ObjectStore::open(m_dir->filePath(QStringLiteral("quorvel.sqlite")));
        QVERIFY(store);
        m_objectStore = std::move(store.value());
        m_userStore = std::make_unique<UserStore>(AuthService::Config{QString(), QString(), std::nullopt},
                                                  std::make_shared<MemorySecretStore>());
        m_versionStore = std::make_unique<VersionStore>(QStringLiteral("1.0.0"), QUrl());
        m_window = std::make_unique<MainWindow>(ContentEnvironment{m_objectStore.get(), m_userStore.get()},
                                                m_versionStore.get(), WebLinks::siteLinks(QString()),
                                                [](const QUrl &) {});
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->size(), QSize(1100, 800));
        QTabWidget *tabs = m_window->contentView()->tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QLatin1String("Annotator"))
                tabs->setCurrentIndex(i);
        }
        m_view = qobject_cast<VisualizerView *>(tabs->currentWidget());
        QVERIFY(m_view);

        const QString folder = m_dir->filePath(QStringLiteral("2025-01-31"));
        for (const char *stamp : {"12-00-00", "12-00-05", "12-00-10"})
            test::writeSnapshot(folder, QString::fromLatin1(stamp), 6);
        m_view->model().chooseFolder(folder);
        QTRY_VERIFY(m_view->model().state().manifest && !m_view->model().isFileWorkPending());
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_versionStore.reset();
        m_userStore.reset();
        m_objectStore.reset();
    }

    void states_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("layer");
        QTest::addColumn<bool>("editMode");
        QTest::newRow("player view, edit on") << "player-edit" << int(EditLayer::cards) << true;
        QTest::newRow("player view, edit off") << "player-read-only" << int(EditLayer::cards) << false;
        QTest::newRow("board view with the pot") << "board-pot" << int(EditLayer::board) << true;
    }
    void states()
    {
        QFETCH(QString, name);
        QFETCH(int, layer);
        QFETCH(bool, editMode);
        VisualizerViewModel &vm = m_view->model();
        vm.setActiveLayer(EditLayer(layer));
        vm.setEditMode(editMode);
        for (const bool sideMenu : {true, false}) {
            m_window->contentView()->setSidebarVisible(sideMenu);
            QTest::qWait(100);
            checkNothingOutside();
            saveShot(m_window.get(), name + (sideMenu ? QStringLiteral("-menu") : QStringLiteral("-no-menu")));
        }
        m_window->contentView()->setSidebarVisible(true);
    }

private:
    // Every shown control of the header lies inside the header, and the editor
    // needs no sideways scrolling.
    void checkNothingOutside()
    {
        QWidget *header = m_view->findChild<QWidget *>(QStringLiteral("annotatorHeader"));
        QVERIFY(header->width() <= m_view->width());
        for (QWidget *child : header->findChildren<QWidget *>()) {
            if (!child->isVisibleTo(header) || child->isWindow())
                continue;
            const QRect inHeader(child->mapTo(header, QPoint(0, 0)), child->size());
            QVERIFY2(header->rect().contains(inHeader), qPrintable(child->objectName()));
        }
        auto *scroll = m_view->findChild<QScrollArea *>(QStringLiteral("annotatorScroll"));
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ObjectStore> m_objectStore;
    std::unique_ptr<UserStore> m_userStore;
    std::unique_ptr<VersionStore> m_versionStore;
    std::unique_ptr<MainWindow> m_window;
    VisualizerView *m_view = nullptr;
};

QTEST_MAIN(TestAnnotatorScreens)
#include "test_annotator_screens.moc"
