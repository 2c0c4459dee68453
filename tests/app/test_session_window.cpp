// The Session screen in the application's real window: the arrow keys nudge a
// region after "Select" through the focus changes a user's clicks make, and
// the presets popup stays whole on the screen and open while a preset is saved.

#include "SessionWindowFixture.h"

#include "screen/cards/PlayerTileView.h"
#include "screen/cards/PlayersSectionView.h"
#include "screen/cards/PreviewSectionView.h"
#include "screen/inspector/ControlsLayoutView.h"
#include "screen/inspector/InspectorColumn.h"
#include "screen/regions/ROISettingsSectionView.h"
#include "widgets/regions/KeyCaptureView.h"

#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Reads the rectangle an id stands for: "board" is the board area, and for other ids the second
// character is the player slot, so "p0_area" gives slot 0. Only one digit is read, so an id must
// carry a single-digit slot there.
Rect regionOf(const OCRROIConfig &config, const QString &id)
{
    if (id == QLatin1String("board"))
        return config.boardArea;
    return config.playerSlots.at(id.mid(1, 1).toInt()).area;
}

// The window with a popup drawn where it stands on the screen.
QImage withPopup(QWidget *window, QWidget *popup)
{
    const QRect frame = window->geometry();
    // Both rectangles are in screen coordinates. The union keeps the parts of the popup that stick
    // out past the window, and subtracting its top left corner turns screen positions into image
    // positions.
    QRect all = frame.united(popup->geometry());
    QImage image(all.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the union can have corners that neither window nor
    // popup covers.
    image.fill(QColor(90, 90, 90));
    QPainter painter(&image);
    painter.drawPixmap(frame.topLeft() - all.topLeft(), window->grab());
    // Drawn after the window, so the popup covers it as on the screen.
    painter.drawPixmap(popup->geometry().topLeft() - all.topLeft(), popup->grab());
    return image;
}

} // namespace

// Qt Test pairs each slot with its _data namesake and runs it once per row. The two tests that
// need a window build their own SessionWindow, while popupGeometry checks the placement arithmetic
// alone.
class TestSessionWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, so a row that switches to the dark appearance does
    // not pass it on to the next.
    void init()
    {
        forgetStoredState();
        useAppearance(false);
    }

    void arrowKeysNudgeAfterSelect_data()
    {
        // "from" is either the word "tile" or the object name of a button on the region settings
        // card; "region" is the id the click must select.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("region");
        QTest::newRow("Select on the region settings card") << "select.board" << "board";
        QTest::newRow("a player tile") << "tile" << "p0_area";
    }

    void arrowKeysNudgeAfterSelect()
    {
        QFETCH(QString, from);
        QFETCH(QString, region);
        SessionWindow w;
        PokerLogView &screen = w.screen();
        screen.vm().setPreviewCollapsed(false);
        screen.vm().setRoiCollapsed(false);
        QImage frame(640, 400, QImage::Format_RGB32);
        frame.fill(QColor(22, 74, 44));
        screen.previewCard()->setImage(frame);
        QVERIFY(w.show());
        // Without an active window no widget holds the keyboard focus, and the focus check after
        // the key presses would fail.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        SessionWindow::settle();

        // The cast gives both branches a common pointer type; the conditional would not compile
        // with two unrelated widget classes.
        QWidget *target = from == QLatin1String("tile")
                              ? static_cast<QWidget *>(screen.playersCard()->tile(0))
                              : screen.regionSettingsCard()->findChild<QPushButton *>(from);
        QVERIFY(target);
        auto *column = screen.findChild<QScrollArea *>(QStringLiteral("cardColumnScroll"));
        column->ensureWidgetVisible(target);
        SessionWindow::settle();
        // The user clicks where they see it; the click moves the focus as it would.
        QTest::mouseClick(target, Qt::LeftButton, {}, QRect(QPoint(), target->size()).center());
        QCOMPARE(screen.vm().selectedROIId(), std::optional(region));
        QVERIFY(screen.vm().exclusiveEdit());
        SessionWindow::settle();

        // Taken after the click has settled, so the comparison below measures the key presses
        // alone.
        const Rect before = regionOf(screen.vm().fullConfig(), region);
        // A scroll area scrolls on arrow keys that reach it, so an unchanged value shows the keys
        // went to the region instead.
        const int scrolled = column->verticalScrollBar()->value();
        // Keys go to the window, which hands them to whatever has the focus.
        QTest::keyClick(w.window->windowHandle(), Qt::Key_Right);
        QTest::keyClick(w.window->windowHandle(), Qt::Key_Down);
        QVERIFY(qobject_cast<KeyCaptureView *>(QApplication::focusWidget()));
        const Rect after = regionOf(screen.vm().fullConfig(), region);
        // Only the direction is checked, not the step size; the equal width shows the region moved
        // rather than being resized.
        QVERIFY2(after.x > before.x, qPrintable(QStringLiteral("x %1 → %2").arg(before.x).arg(after.x)));
        QVERIFY2(after.y > before.y, qPrintable(QStringLiteral("y %1 → %2").arg(before.y).arg(after.y)));
        QCOMPARE(after.width, before.width);
        // The column stayed where it was.
        QCOMPARE(column->verticalScrollBar()->value(), scrolled);
    }

    void popupGeometry_data()
    {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1920, 1080);
        // The popup is 280 × 300. The button's centre is 900 + 60 = 960, so x is 960 − 140 = 820,
        // and y is the button's lower edge, 100 + 30 = 130.
        QTest::newRow("room all round: centred under the button") << QRect(900, 100, 120, 30) << QRect(820, 130, 280, 300);
        // Centring would give 1874 − 140 = 1734 and end at 2014, past 1920, so x becomes 1920 −
        // 280 = 1640.
        QTest::newRow("at the right edge: pushed back inside") << QRect(1830, 100, 88, 30) << QRect(1640, 130, 280, 300);
        QTest::newRow("at the left edge") << QRect(0, 100, 60, 30) << QRect(0, 130, 280, 300);
        // Below the button the popup would end at 1030 + 300 = 1330, past 1080, so it goes above:
        // 1000 − 300 = 700.
        QTest::newRow("at the bottom: above the button") << QRect(900, 1000, 120, 30) << QRect(820, 700, 280, 300);
        Q_UNUSED(screen);
    }

    void popupGeometry()
    {
        QFETCH(QRect, button);
        QFETCH(QRect, expected);
        // The expected rectangles in the rows hold only for this popup size and screen area.
        QCOMPARE(ControlsLayoutView::popoverGeometry(button, QSize(280, 300), QRect(0, 0, 1920, 1080)), expected);
    }

    void presetsPopupStaysOnScreenAndOpenWhileSaving_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void presetsPopupStaysOnScreenAndOpenWhileSaving()
    {
        QFETCH(bool, dark);
        useAppearance(dark);
        SessionWindow w;
        QVERIFY(w.show());
        const QRect screenArea = w.window->screen()->availableGeometry();
        // The window against the screen's right edge, the inspector open.
        w.window->move(screenArea.right() + 1 - w.window->frameGeometry().width(), 60);
        PokerLogView &screen = w.screen();
        screen.setControlsSidebarPresented(true);
        SessionWindow::settle();
        ControlsLayoutView *panel = screen.layoutPanel();
        screen.inspector()->ensureWidgetVisible(panel->presetsButton());
        SessionWindow::settle();

        QTest::mouseClick(panel->presetsButton(), Qt::LeftButton);
        QVERIFY(screen.vm().isPresetPopoverPresented());
        QFrame *popup = panel->presetsPopover();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY2(screenArea.contains(popup->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3×%4")
                                .arg(popup->x()).arg(popup->y()).arg(popup->width()).arg(popup->height())));
        auto *refresh = popup->findChild<QPushButton *>(QStringLiteral("popoverRefreshButton"));
        QVERIFY(refresh->isVisible());
        QVERIFY(screenArea.contains(QRect(refresh->mapToGlobal(QPoint(0, 0)), refresh->size())));
        saveShot(withPopup(w.window.get(), popup),
                 QStringLiteral("presets-popover-right-edge_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));

        // "Save Preset…" asks for a name in a dialog that says what it is for; the
        // popup is open again afterwards and lists the new preset.
        bool asked = false;
        // Must be queued before the click below: the dialog runs inside that click, and the timer
        // fires in its event loop.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *heading = dialog->findChild<QLabel *>(QStringLiteral("savePresetHeading"));
            QVERIFY(heading && heading->isVisible());
            QCOMPARE(heading->text(), QStringLiteral("Save ROI Preset"));
            saveShot(dialog->grab().toImage(),
                     QStringLiteral("save-preset-dialog_") + (dark ? QStringLiteral("dark") : QStringLiteral("light")));
            asked = true;
            dialog->setTextValue(QStringLiteral("Home table"));
            dialog->accept();
        });
        QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("savePresetButton")), Qt::LeftButton);
        // Catches the case where the click returned without the dialog being answered.
        QVERIFY(asked);
        QCOMPARE(screen.vm().selectedPresetName(), std::optional(QStringLiteral("Home table")));
        QVERIFY(screen.vm().isPresetPopoverPresented());
        QVERIFY(popup->isVisible());
        // Each row saves a preset, so a count of 1 relies on starting with none.
        QCOMPARE(popup->findChildren<QPushButton *>(QStringLiteral("presetRow")).size(), 1);
        // Checked again, as the popup's contents have changed since it opened.
        QVERIFY(screenArea.contains(popup->frameGeometry()));
    }
};

QUORVEL_SESSION_WINDOW_TEST_MAIN(TestSessionWindow)
#include "test_session_window.moc"
