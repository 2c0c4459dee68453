// Pictures of the Tracker tab as users meet it — in the main window at its
// opening size, with the side menu closed and open, light and dark — and of the
// cash and tournament editors, saved under /tmp/quorvel-shots/tracker/ for a
// person to look at. The checks here are the ones a picture can hide: nothing
// squeezed below its size, no sideways scrolling.

#include "TrackerTestSupport.h"
#include "account/MemorySecretStore.h"
#include "support/DarkPalette.h"

#include "account/UserStore.h"
#include "app/VersionStore.h"
#include "app/WebLinks.h"
#include "app/views/ContentView.h"
#include "app/views/MainWindow.h"
#include "store/ObjectStore.h"
#include "tracker/GameTrackerModel.h"
#include "tracker/views/GameTrackerView.h"
#include "tracker/views/editor/IntSelectorField.h"
#include "tracker/views/editor/MoneySelectorField.h"
#include "tracker/views/editor/SessionEditor.h"
#include "tracker/views/editor/SessionSheet.h"
#include "tracker/views/editor/StepperField.h"
#include "tracker/views/charts/TrackerChartsSection.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Saves the widget's own rendering as `name`.png in the shots folder. The wait and the event round
// let pending layouts and paints finish first. A failed check marks the test as failed but returns
// only from this helper, so the caller goes on to its next step.
void save(QWidget *widget, const QString &name)
{
    QTest::qWait(100);
    QApplication::processEvents();
    const QString folder = QStringLiteral("/tmp/quorvel-shots/tracker");
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// A widget laid out smaller than it asks to be is squeezed.
void checkNothingSqueezed(QWidget *root)
{
    // The search covers the whole tree below `root` but not `root` itself, so parentWidget() is
    // not null for a widget found here.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // Scroll bars, scroll areas and a scroll area's direct children, such as its viewport, are
        // skipped, since a viewport may be smaller than what it shows. Widgets deeper inside the
        // scrolled content are still checked.
        if (!widget->isVisible() || widget->inherits("QScrollBar") || widget->inherits("QAbstractScrollArea")
            || widget->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        // Takes the larger value for each side: a hint of 80×20 with a set minimum of 0×32 needs
        // 80×32.
        const QSize minimum = widget->minimumSizeHint().expandedTo(widget->minimumSize());
        if (!minimum.isValid())
            continue;
        QVERIFY2(widget->width() >= minimum.width() && widget->height() >= minimum.height(),
                 qPrintable(QStringLiteral("%1 (%2) is %3×%4, needs %5×%6")
                                .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                                .arg(widget->width())
                                .arg(widget->height())
                                .arg(minimum.width())
                                .arg(minimum.height())));
    }
}

} // namespace

// The tests share the application's palette, and each one leaves its own behind. That is why a
// test sets the palette before it builds widgets.
class TestTrackerScreens : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. Style and locale are fixed so that sizes and texts do not depend
    // on the desktop, and test mode keeps standard paths away from the user's own files.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void theTabInTheWindow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void theTabInTheWindow()
    {
        QFETCH(bool, dark);
        // The light palette is set explicitly too, taken from the current style, so it does not
        // depend on which test ran before.
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        // Declared before the store and so destroyed after it: the database is closed before its
        // folder is removed.
        QTemporaryDir dir;
        auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("quorvel.sqlite"))).value());
        for (GameSession session : seededSessions(QDateTime::currentDateTime().addSecs(-3600)))
            QVERIFY(store->insertGameSession(session));
        UserStore users(AuthService::Config{}, std::make_shared<MemorySecretStore>());
        VersionStore versions(QStringLiteral("1.0.0"), QUrl());
        // The window gets plain pointers to the store, users and versions, so these are declared
        // first and outlive it. The link handler does nothing, so no browser opens.
        MainWindow window(ContentEnvironment{store.get(), &users}, &versions, WebLinks::siteLinks(QString()),
                          [](const QUrl &) {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The layout checks below are about this opening size. A new default size has to show up
        // here.
        QCOMPARE(window.size(), QSize(1100, 800));
        ContentView *content = window.contentView();
        // The tracker is expected at index 1; if the tabs are reordered, the cast below yields
        // null and the test stops.
        content->tabs()->setCurrentIndex(1);
        auto *tracker = qobject_cast<GameTrackerView *>(content->tabs()->currentWidget());
        QVERIFY(tracker);
        // Gives the pictures a selected record. `at(9)` needs at least ten seeds.
        tracker->model()->setSelectionID(tracker->model()->allSessions().at(9).id);
        const QString prefix = dark ? QStringLiteral("dark-") : QStringLiteral("light-");

        for (bool menuOpen : {false, true}) {
            content->setSidebarVisible(menuOpen);
            // The width left for the tab changes with the menu; the wait lets the layout settle
            // before it is measured.
            QTest::qWait(50);
            QScrollArea *scroll = tracker->scrollArea();
            // With TRACKER_DEBUG set, prints the widgets that need more than 500 pixels in width,
            // the likely cause when the check below finds sideways scrolling.
            if (qEnvironmentVariableIsSet("TRACKER_DEBUG")) {
                qDebug() << "viewport" << scroll->viewport()->width() << "content min" << scroll->widget()->minimumSizeHint();
                for (QWidget *w : scroll->widget()->findChildren<QWidget *>())
                    if (w->minimumSizeHint().width() > 500 || w->minimumWidth() > 500)
                        qDebug() << w->metaObject()->className() << w->objectName() << w->minimumSizeHint() << w->minimumWidth();
            }
            QVERIFY2(!scroll->horizontalScrollBar()->isVisible(), menuOpen ? "menu open" : "menu closed");
            checkNothingSqueezed(tracker);
            const QString menu = menuOpen ? QStringLiteral("menu-open") : QStringLiteral("menu-closed");
            scroll->verticalScrollBar()->setValue(0);
            save(&window, prefix + QStringLiteral("tab-top-") + menu);
            // The maximum is the bottom of the page, where the charts are.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            save(&window, prefix + QStringLiteral("tab-charts-") + menu);
        }
        content->setSidebarVisible(false);
    }

    void emptyTab()
    {
        QApplication::setPalette(darkPalette());
        QTemporaryDir dir;
        auto store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("quorvel.sqlite"))).value());
        GameTrackerView view(store.get());
        view.resize(1100, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        save(&view, QStringLiteral("dark-tab-empty"));
    }

    void theEditors_data()
    {
        QTest::addColumn<bool>("isTournament");
        QTest::newRow("cash") << false;
        QTest::newRow("tournament") << true;
    }

    void theEditors()
    {
        QFETCH(bool, isTournament);
        QApplication::setPalette(darkPalette());
        const QList<GameSession> seeds = seededSessions(QDateTime::currentDateTime().addSecs(-3600));
        // Nothing below sets the type, so the seed at this index has to be of the kind the row
        // asks for.
        GameSession draft = seeds.at(isTournament ? 3 : 2);
        draft.modelName = QStringLiteral("Base rules");
        draft.place = isTournament ? std::optional<qint64>(140) : std::nullopt;
        draft.notes = QStringLiteral("Deep run, then a cooler at the bubble.");
        // The draft's own model is among the known names, so the picture shows the editor with a
        // name that is also on offer.
        EditSessionSheet sheet(draft, {QStringLiteral("GTO v2"), QStringLiteral("Base rules"), QStringLiteral("exploit-7")});
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.width(), SessionSheet::sheetWidth);
        // The sheet must fit the free area of its screen, or its lower end could not be reached.
        QVERIFY(sheet.height() <= sheet.screen()->availableGeometry().height());
        checkNothingSqueezed(&sheet);
        // The form never runs under the scroll bar (it has no sideways scrolling).
        auto *form = sheet.findChild<QScrollArea *>(QStringLiteral("sheetScroll"));
        QVERIFY2(form->widget()->width() <= form->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(form->widget()->width()).arg(form->viewport()->width())));
        save(&sheet, QStringLiteral("dark-editor-") + (isTournament ? QStringLiteral("tournament") : QStringLiteral("cash")));
        auto *scroll = sheet.findChild<QScrollArea *>(QStringLiteral("sheetScroll"));
        // A maximum above 0 means the form is taller than its viewport, so a second picture shows
        // its lower end.
        if (scroll->verticalScrollBar()->maximum() > 0) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            save(&sheet, QStringLiteral("dark-editor-") + (isTournament ? QStringLiteral("tournament") : QStringLiteral("cash"))
                             + QStringLiteral("-scrolled"));
        }

        GameSession blank;
        blank.date = QDateTime::currentDateTime();
        AddEditSessionSheet fresh(blank, {});
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        // The new-session sheet is built the same way for both rows, so one picture is enough.
        if (!isTournament)
            save(&fresh, QStringLiteral("dark-editor-new"));
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestTrackerScreens)
#include "test_tracker_screens.moc"
