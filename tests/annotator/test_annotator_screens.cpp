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
#include "annotator/views/AnnotatorCanvas.h"
#include "annotator/views/inspector/BoardSection.h"
#include "annotator/views/inspector/CardColumn.h"
#include "annotator/views/inspector/CardStrip.h"
#include "annotator/views/StatusBadge.h"
#include "datasettools/batch/BatchToolsController.h"
#include "datasettools/views/BatchToolSection.h"
#include "widgets/controls/PillLabel.h"
#include "app/VersionStore.h"
#include "app/WebLinks.h"
#include "app/views/ContentView.h"
#include "app/views/MainWindow.h"
#include "store/ObjectStore.h"

#include <QApplication>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using quorvel::test::darkPalette;

namespace {

// A card face, so the thumbnails show what a card cut looks like.
void paintCard(QPainter &painter, const QRectF &box, const QString &rank, const QString &suit, bool red)
{
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(250, 250, 245));
    painter.drawRoundedRect(box, box.width() * 0.08, box.width() * 0.08);
    painter.setPen(red ? QColor(200, 30, 40) : QColor(20, 20, 20));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(box.height() * 0.36));
    painter.setFont(font);
    painter.drawText(box.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, rank);
    font.setPixelSize(int(box.height() * 0.42));
    painter.setFont(font);
    painter.drawText(box.adjusted(0, 0, -3, -1), Qt::AlignRight | Qt::AlignBottom, suit);
}

QRectF pixels(const QSize &size, double x, double y, double w, double h)
{
    return QRectF(x * size.width(), y * size.height(), w * size.width(), h * size.height());
}

// A snapshot whose pictures show a table: cards where the card boxes are (and
// where the board's next boxes will go), the amounts inside the pot box and
// the tokens' boxes.
void writeTableSnapshot(const QString &folder, const QString &stamp)
{
    test::writeSnapshot(folder, stamp, 6);
    Json::Value json = test::manifestJson(6);
    json["table"]["boardCardsRects"] = {{{0.18, 0.1}, {0.2, 0.3}}, {{0.34, 0.1}, {0.2, 0.3}}};
    json["table"]["potRect"] = {{0.4, 0.62}, {0.2, 0.22}};
    test::writeManifest(folder, stamp, json);

    const QSize boardSize(400, 120);
    QImage board = test::solidImage(boardSize, QColor(22, 84, 50));
    {
        QPainter painter(&board);
        painter.setRenderHint(QPainter::Antialiasing);
        const char *ranks[] = {"Q", "7", "7", "A", "2"};
        const char *suits[] = {"\u2660", "\u2665", "\u2663", "\u2666", "\u2660"};
        for (int n = 0; n < 5; ++n)
            paintCard(painter, pixels(boardSize, 0.2 + 0.16 * n, 0.12, 0.12, 0.26), QString::fromLatin1(ranks[n]),
                      QString::fromUtf8(suits[n]), n == 1 || n == 3);
        painter.setPen(QColor(240, 240, 240));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.drawText(pixels(boardSize, 0.4, 0.62, 0.2, 0.22), Qt::AlignCenter, QStringLiteral("Pot: 1,250"));
    }
    QVERIFY(board.save(folder + QStringLiteral("/board_") + stamp + QStringLiteral(".png")));

    const QSize playerSize(300, 90);
    for (int seat = 1; seat <= 6; ++seat) {
        QImage player = test::solidImage(playerSize, QColor(34, 40, 52));
        QPainter painter(&player);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(235, 235, 235));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        painter.setFont(font);
        painter.drawText(pixels(playerSize, 0.02, 0.05, 0.3, 0.4), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Seat%1").arg(seat));
        painter.drawText(pixels(playerSize, 0.02, 0.55, 0.25, 0.4), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("1,060.90"));
        painter.drawText(pixels(playerSize, 0.4, 0.55, 0.1, 0.4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("200"));
        paintCard(painter, pixels(playerSize, 0.61, 0.12, 0.13, 0.76), QStringLiteral("A"), QString::fromUtf8("\u2665"), true);
        paintCard(painter, pixels(playerSize, 0.79, 0.12, 0.13, 0.76), QStringLiteral("T"), QString::fromUtf8("\u2663"), false);
        painter.end();
        QVERIFY(player.save(folder + QStringLiteral("/player%1_").arg(seat) + stamp + QStringLiteral(".png")));
    }
}

void saveShot(QWidget *window, const QString &name)
{
    QTest::qWait(150);
    const QString folder = QStringLiteral("/tmp/quorvel-shots/annotator");
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

class TestAnnotatorScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(test::darkPalette());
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
            writeTableSnapshot(folder, QString::fromLatin1(stamp));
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
        QTest::newRow("tokens layer") << "tokens" << int(EditLayer::tokens) << true;
        QTest::newRow("player cards layer") << "player-cards" << int(EditLayer::cards) << true;
        QTest::newRow("board layer, five cards and the pot") << "board-five" << int(EditLayer::board) << true;
        QTest::newRow("a batch run left unsaved edits") << "batch-warning" << int(EditLayer::cards) << true;
    }
    void states()
    {
        QFETCH(QString, name);
        QFETCH(int, layer);
        QFETCH(bool, editMode);
        VisualizerViewModel &vm = m_view->model();
        vm.setActiveLayer(EditLayer(layer));
        vm.setEditMode(editMode);
        if (name == "tokens") {
            vm.assignToken(0, 1, VisualizerViewModel::TokenField::stack);
            vm.selectToken(2);
        } else if (name == "player-cards") {
            vm.setPlayerCardLabelText(QStringLiteral("ah"), 0, 0);
            vm.setPlayerCardLabelText(QStringLiteral("10h"), 0, 1);
            vm.editManifest([](DatasetManifest &m) {
                m.players[0].hypothesis.cardsSuggested = OptionalStrings{std::nullopt, QStringLiteral("th")};
            });
        } else if (name == "board-five") {
            vm.clearSelection();
            while (vm.state().manifest->table.boardCardsRects->size() < 5)
                vm.addBoardCard();
            vm.clearSelection();
            vm.setBoardCardLabelText(QStringLiteral("qs"), 0);
            vm.setBoardCardBack(4);
        } else if (name == "batch-warning") {
            // A label typed while a batch run rewrites the folder: the run
            // leaves the open manifest as it is on screen, and says so.
            vm.revertManifest();
            settle();
            auto *copy = m_view->inspector()->findChild<BatchToolSection *>(QStringLiteral("copyPlayerRegionsSection"));
            QVERIFY(copy && copy->runButton()->isEnabled());
            QTest::mouseClick(copy->runButton(), Qt::LeftButton);
            vm.setPlayerCardLabelText(QStringLiteral("kd"), 0, 0);
            QTRY_COMPARE(vm.state().status, BatchToolsController::unsavedEditsWarning());
            auto *note = copy->findChild<QLabel *>(QStringLiteral("copyPlayerRegionsUnsavedEdits"));
            QVERIFY(note && note->isVisible());
            m_view->findChild<QScrollArea *>(QStringLiteral("annotatorInspectorScroll"))->ensureWidgetVisible(note);
        }
        for (const bool sideMenu : {true, false}) {
            m_window->contentView()->setSidebarVisible(sideMenu);
            QTest::qWait(100);
            settle();
            checkNothingOutside();
            checkInspectorTidy();
            // The badge has room for the warning's headline, whole.
            if (name == "batch-warning")
                QCOMPARE(m_view->findChild<StatusBadge *>()->shownText(), QStringLiteral("Not reloaded\u2026"));
            saveShot(m_window.get(), name + (sideMenu ? QStringLiteral("-menu") : QStringLiteral("-no-menu")));
        }
        m_window->contentView()->setSidebarVisible(true);
        if (name == "batch-warning") {
            vm.revertManifest();
            settle();
        }
    }

    // The app's Annotator builds the image-hash index and hosts the batch tools:
    // the conflict badges read the index, and a label fill run from the
    // inspector reaches the open manifest.
    void batchToolsInTheApp()
    {
        const QString h1(64, QLatin1Char('a')), h2(64, QLatin1Char('b')), h3(64, QLatin1Char('c'));
        const QString folder = m_dir->filePath(QStringLiteral("fill"));
        const auto snapshot = [&](const QString &stamp, const std::vector<std::string> &hashes,
                                  const std::vector<std::string> &labels) {
            test::writeSnapshot(folder, stamp, 2);
            Json::Value json = test::manifestJson(2);
            Json::Value &h = json["players"][0]["hypothesis"];
            h["cardsHashes"] = Json::Value::array();
            for (const std::string &hash : hashes)
                h["cardsHashes"].push_back(hash);
            if (!labels.empty()) {
                h["cardsLabels"] = Json::Value::array();
                for (const std::string &label : labels)
                    h["cardsLabels"].push_back(label);
            }
            test::writeManifest(folder, stamp, json);
        };
        snapshot(QStringLiteral("11-00-00"), {h1.toStdString(), h2.toStdString()}, {});
        snapshot(QStringLiteral("11-00-05"), {h1.toStdString(), h2.toStdString()}, {"Ah", "Kd"});
        snapshot(QStringLiteral("11-00-10"), {h1.toStdString(), h3.toStdString()}, {"Qs", "2c"});

        VisualizerViewModel &vm = m_view->model();
        vm.revertManifest(); // opening a folder over unsaved edits would ask first
        QTRY_VERIFY(!vm.isFileWorkPending() && !vm.state().isDirty);
        vm.setEditMode(true);
        vm.setActiveLayer(EditLayer::cards);
        vm.setSelectedPlayerIndex(1);
        vm.chooseFolder(folder);
        QTRY_VERIFY(vm.state().manifest && !vm.isFileWorkPending());
        QTRY_COMPARE(vm.state().hashIndexBuiltForFolder, std::optional<QString>(folder));

        // h1 carries two labels in the folder: a conflict on the first card.
        auto *count = m_view->findChild<PillLabel *>(QStringLiteral("playerConflictsBadge"));
        QVERIFY(count && count->isVisible());
        QCOMPARE(count->text(), QStringLiteral("Conflicts: 1"));
        const auto columns = m_view->findChild<CardStrip *>(QStringLiteral("playerCardStrip"))->columns();
        QVERIFY(columns[0]->findChild<PillLabel *>(QStringLiteral("cardConflictBadge"))->isVisible());
        QVERIFY(!columns[1]->findChild<PillLabel *>(QStringLiteral("cardConflictBadge"))->isVisible());

        auto *fill = m_view->inspector()->findChild<BatchToolSection *>(QStringLiteral("fillPlayerLabelsSection"));
        QVERIFY(fill && fill->isVisible());
        QVERIFY(fill->runButton()->isEnabled());
        QTest::mouseClick(fill->runButton(), Qt::LeftButton);
        // Only h2 has one label: the open manifest, clean, is read again with it.
        QTRY_COMPARE(vm.state().manifest->players[0].hypothesis.cardsLabels,
                     std::optional<OptionalStrings>(OptionalStrings{std::nullopt, QStringLiteral("Kd")}));
        QTRY_VERIFY(!vm.isFileWorkPending() && fill->runButton()->isEnabled());
        QVERIFY(!vm.state().isDirty);
        QVERIFY2(vm.state().playerLabelsStatus.startsWith(QStringLiteral("Done: ")), qPrintable(vm.state().playerLabelsStatus));
        auto *status = fill->findChild<QLabel *>(QStringLiteral("fillPlayerLabelsStatus"));
        QCOMPARE(status->text(), vm.state().playerLabelsStatus);
        QCOMPARE(m_view->findChild<CardStrip *>(QStringLiteral("playerCardStrip"))->columns()[1]->labelField()->text(),
                 QStringLiteral("Kd"));

        // A selected board card locks the board section, not the board's batch tools.
        vm.setActiveLayer(EditLayer::board);
        vm.selectBoardCard(0);
        QVERIFY(!m_view->findChild<BoardSection *>()->isEnabled());
        auto *boardPot = m_view->inspector()->findChild<BatchToolSection *>(QStringLiteral("copyBoardPotSection"));
        QVERIFY(boardPot && boardPot->isVisible() && boardPot->isEnabled() && boardPot->runButton()->isEnabled());
        vm.clearSelection();
    }

    // The inspector scrolls on its own: the wheel over it brings the batch
    // tools into view with the picture left where it was; a preview and a run
    // leave the inspector where it was, the pressed button under the pointer
    // and the result line in view.
    void inspectorScrollsOnItsOwn_data()
    {
        QTest::addColumn<bool>("sideMenu");
        QTest::newRow("side menu open") << true;
        QTest::newRow("side menu closed") << false;
    }

    void inspectorScrollsOnItsOwn()
    {
        QFETCH(bool, sideMenu);
        VisualizerViewModel &vm = m_view->model();
        vm.revertManifest();
        settle();
        vm.setEditMode(true);
        vm.setActiveLayer(EditLayer::cards);
        vm.setSelectedPlayerIndex(1);
        m_window->contentView()->setSidebarVisible(sideMenu);
        settle();
        QTest::qWait(50);

        auto *picture = m_view->findChild<QScrollArea *>(QStringLiteral("annotatorScroll"));
        auto *column = m_view->findChild<QScrollArea *>(QStringLiteral("annotatorInspectorScroll"));
        QVERIFY(picture && column && column->isVisible());
        QVERIFY(column->widget()->isAncestorOf(m_view->inspector()));
        auto *copy = m_view->inspector()->findChild<BatchToolSection *>(QStringLiteral("copyPlayerRegionsSection"));
        QVERIFY(copy && copy->previewButton()->isEnabled());
        const auto inView = [column](QWidget *widget) {
            const QRect where(widget->mapTo(column->viewport(), QPoint(0, 0)), widget->size());
            return column->viewport()->rect().contains(where);
        };
        const int pictureAt = picture->verticalScrollBar()->value();

        // Wheel notches over the inspector's column, as a user scrolls down to the tools.
        for (int notch = 0; notch < 40 && !inView(copy->previewButton()); ++notch) {
            const QPoint at(4, column->viewport()->height() / 2);
            QWheelEvent wheel(QPointF(at), QPointF(column->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(column->viewport(), &wheel);
            QCoreApplication::processEvents();
        }
        saveShot(m_window.get(), QStringLiteral("inspector-scrolled") + (sideMenu ? QStringLiteral("-menu") : QStringLiteral("-no-menu")));
        QVERIFY2(inView(copy->previewButton()), "the batch tools cannot be scrolled into view");
        QCOMPARE(picture->verticalScrollBar()->value(), pictureAt);
        QVERIFY(!m_view->findChild<AnnotatorCanvas *>()->visibleRegion().isEmpty());

        // The window has the keyboard, as the user's does: a click focuses the button.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        settle();
        for (QPushButton *button : {copy->previewButton(), copy->runButton()}) {
            const int scrolled = column->verticalScrollBar()->value();
            const QPoint under = button->mapTo(m_window.get(), QPoint(0, 0));
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(!vm.state().batchStatus.isEmpty() && button->isEnabled());
            settle();
            QTest::qWait(50);
            QCOMPARE(column->verticalScrollBar()->value(), scrolled);
            // Where the pointer pressed it (a pixel's give for the result line's baseline).
            const QPoint now = button->mapTo(m_window.get(), QPoint(0, 0));
            QVERIFY2((now - under).manhattanLength() <= 1,
                     qPrintable(QStringLiteral("moved from %1,%2 to %3,%4").arg(under.x()).arg(under.y()).arg(now.x()).arg(now.y())));
            auto *result = copy->findChild<QLabel *>(QStringLiteral("copyPlayerRegionsStatus"));
            QVERIFY(result->isVisible());
            QVERIFY2(inView(result), qPrintable(result->text()));
            // The keyboard is back on the button it pressed.
            QCOMPARE(QApplication::focusWidget(), button);
            vm.setOption(&VisualizerState::batchStatus, QString());
        }
        m_window->contentView()->setSidebarVisible(true);
    }

private:
    // Background file work may answer at the end of a wait, leaving its
    // layout requests posted: a slow (sanitized or loaded) run would then
    // check geometry that is about to change.
    void settle()
    {
        QTRY_VERIFY(!m_view->model().isFileWorkPending() && !m_view->model().isPotOCRRunning());
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Inside the inspector no two shown widgets of one parent overlap, none
    // reaches out of its parent, and every text has the room it needs.
    void checkInspectorTidy()
    {
        QWidget *inspector = m_view->inspector();
        if (!inspector->isVisible())
            return;
        QList<QWidget *> parents = inspector->findChildren<QWidget *>();
        parents.prepend(inspector);
        for (QWidget *parent : parents) {
            if (!parent->isVisible() || parent->isWindow())
                continue;
            // What scrolls inside a scroll area is meant to reach past its viewport.
            const bool viewport = qobject_cast<QAbstractScrollArea *>(parent->parentWidget())
                                  && static_cast<QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent;
            QList<QWidget *> shown;
            for (QObject *object : parent->children()) {
                auto *child = qobject_cast<QWidget *>(object);
                if (child && child->isVisible() && !child->isWindow())
                    shown << child;
            }
            for (int i = 0; i < shown.size(); ++i) {
                const QString what = parent->objectName() + QStringLiteral(" / ") + shown[i]->objectName() + QLatin1Char(' ')
                                     + QLatin1String(shown[i]->metaObject()->className());
                if (!viewport)
                    QVERIFY2(parent->rect().contains(shown[i]->geometry()), qPrintable(what + QStringLiteral(" reaches out")));
                for (int j = i + 1; j < shown.size(); ++j)
                    QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                             qPrintable(what + QStringLiteral(" overlaps ") + shown[j]->objectName() + QLatin1Char(' ')
                                        + QLatin1String(shown[j]->metaObject()->className())));
            }
        }
        // Every text has its room: a label its size, a button its text with a
        // little air (the inspector's compact buttons sit below the style's
        // preferred width on purpose).
        for (QLabel *label : inspector->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            if (label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            else
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        for (QAbstractButton *button : inspector->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + icon + 8
                         && button->height() >= button->fontMetrics().height(),
                     qPrintable(button->text()));
        }
    }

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
