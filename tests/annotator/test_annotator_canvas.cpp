// The Annotator's canvas and tool row with their real widgets, offscreen: keys,
// drags and clicks on the boxes, and what the tool row offers when.
#include "AnnotatorFixtures.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/AnnotatorCanvas.h"
#include "annotator/views/AnnotatorRectToggle.h"
#include "annotator/views/StatusBadge.h"
#include "annotator/views/VisualizerView.h"
#include "widgets/regions/KeyCaptureView.h"
#include "widgets/regions/KeyEvent.h"
#include "widgets/regions/ROIOverlay.h"

#include <QApplication>
#include <QEnterEvent>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using Kind = VisualizerViewModel::OverlayKind;

namespace {

struct Screen {
    Screen(int manifests = 2)
    {
        for (int i = 0; i < manifests; ++i)
            test::writeSnapshot(dir.path(), QString(QChar('a' + i)));
        view.resize(1100, 800);
        view.show();
        if (manifests >= 0) {
            view.model().chooseFolder(dir.path());
            settle();
        }
    }
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!view.model().isFileWorkPending(), 10000); }
    VisualizerViewModel &vm() { return view.model(); }
    AnnotatorCanvas *canvas() { return view.findChild<AnnotatorCanvas *>(); }
    template <class T>
    T *find(const char *name) { return view.findChild<T *>(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    VisualizerView view;
};

KeyEvent key(KeyEvent::Code code, bool shift = false, bool option = false) { return KeyEvent{code, shift, option}; }

// The centre of a box of the overlay, in the overlay's points.
QPoint centreOf(ROIOverlay *overlay, const Rect &box)
{
    return QPoint(int((box.x + box.width / 2) * overlay->width()), int((box.y + box.height / 2) * overlay->height()));
}

} // namespace

class TestAnnotatorCanvas : public QObject {
    Q_OBJECT

private slots:
    // Arrow keys step the selected box by 0.01 (Shift: 0.0025), Alt resizes;
    // a move stays inside the picture, a resize never reaches past it.
    void nudges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRectF>("start");
        QTest::addColumn<QString>("keys"); // R L U D, s: Shift, a: Alt, before the arrow
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("pot right") << int(Kind::pot) << QRectF(0.79, 0.06, 0.2, 0.1) << "R"
                                   << QRectF(0.8, 0.06, 0.2, 0.1);
        QTest::newRow("pot right at the edge") << int(Kind::pot) << QRectF(0.79, 0.06, 0.2, 0.1) << "R R"
                                               << QRectF(0.8, 0.06, 0.2, 0.1);
        QTest::newRow("card wider") << int(Kind::cards) << QRectF(0.7, 0.08, 0.22, 0.32) << "aR"
                                    << QRectF(0.7, 0.08, 0.23, 0.32);
        QTest::newRow("card wider ten times") << int(Kind::cards) << QRectF(0.7, 0.08, 0.22, 0.32)
                                              << "aR aR aR aR aR aR aR aR aR aR" << QRectF(0.7, 0.08, 0.3, 0.32);
        QTest::newRow("card narrower than the floor") << int(Kind::cards) << QRectF(0.7, 0.08, 0.025, 0.32) << "aL"
                                                      << QRectF(0.7, 0.08, 0.02, 0.32);
        QTest::newRow("token fine down") << int(Kind::tokens) << QRectF(0.1, 0.2, 0.3, 0.3) << "sD"
                                         << QRectF(0.1, 0.2025, 0.3, 0.3);
        QTest::newRow("board left, then taller") << int(Kind::board) << QRectF(0.3, 0.1, 0.2, 0.3) << "L aD"
                                                 << QRectF(0.29, 0.1, 0.2, 0.31);
    }
    void nudges()
    {
        QFETCH(int, kind);
        QFETCH(QRectF, start);
        QFETCH(QString, keys);
        QFETCH(QRectF, expected);
        Screen screen;
        VisualizerViewModel &vm = screen.vm();
        // A key that left the manifest would have to ask first: keep the edits.
        vm.setDiscardPrompt([] { return VisualizerViewModel::DiscardChoice::cancel; });
        const Kind k = Kind(kind);
        if (k == Kind::board || k == Kind::pot)
            vm.setActiveLayer(EditLayer::board);
        else
            vm.setActiveLayer(k == Kind::tokens ? EditLayer::tokens : EditLayer::cards);
        vm.setBoxRect(k, 0, 0, Rect::fromQRectF(start));
        vm.saveManifest();
        screen.settle();
        switch (k) {
        case Kind::tokens: vm.selectToken(0); break;
        case Kind::cards: vm.selectPlayerCardBox(0); break;
        case Kind::board: vm.selectBoardCard(0); break;
        case Kind::pot: vm.selectPot(); break;
        }
        QVERIFY(screen.canvas()->overlay(k)->isVisible());
        for (const QString &press : keys.split(' ')) {
            const QChar arrow = press.back();
            const KeyEvent::Code code = arrow == 'R' ? KeyEvent::Code::right
                : arrow == 'L' ? KeyEvent::Code::left
                : arrow == 'U' ? KeyEvent::Code::up
                               : KeyEvent::Code::down;
            screen.canvas()->handleKey(key(code, press.contains('s'), press.contains('a')));
        }
        const Rect box = *vm.boxRect(k, 0, 0);
        QVERIFY2(qAbs(box.x - expected.x()) < 1e-9 && qAbs(box.y - expected.y()) < 1e-9
                     && qAbs(box.width - expected.width()) < 1e-9 && qAbs(box.height - expected.height()) < 1e-9,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.x).arg(box.y).arg(box.width).arg(box.height)));
        QVERIFY(vm.state().isDirty);
        // Alt+Up/Down resized the box and left the manifest where it was.
        QCOMPARE(vm.positionCaption(), QStringLiteral("1 of 2"));
    }

    // The real key path: the canvas's one key view hands the key to the
    // overlay that holds the selection.
    void keysReachTheSelectedOverlay()
    {
        Screen screen;
        VisualizerViewModel &vm = screen.vm();
        vm.selectPlayerCardBox(1);
        const Rect before = *vm.boxRect(Kind::cards, 0, 1);
        KeyCaptureView *keys = screen.canvas()->keyView();
        keys->setFocus();
        QTest::keyClick(keys, Qt::Key_Right, Qt::AltModifier);
        QTest::keyClick(keys, Qt::Key_Left);
        const Rect after = *vm.boxRect(Kind::cards, 0, 1);
        QVERIFY(qAbs(after.width - std::min(before.width + 0.01, 1 - before.x)) < 1e-9);
        QVERIFY(qAbs(after.x - (before.x - 0.01)) < 1e-9);
        // Without a selection Alt+Down goes to the next manifest.
        vm.revertManifest();
        screen.settle();
        vm.clearSelection();
        keys->setFocus();
        QTest::keyClick(keys, Qt::Key_Down, Qt::AltModifier);
        screen.settle();
        QCOMPARE(vm.positionCaption(), QStringLiteral("2 of 2"));
    }

    // With unsaved edits, Alt+Up asks first; Cancel stays.
    void navigationWithUnsavedEditsAsks()
    {
        Screen screen;
        VisualizerViewModel &vm = screen.vm();
        vm.stepManifest(1);
        screen.settle();
        vm.setBoxRect(Kind::pot, 0, 0, Rect{0.1, 0.1, 0.2, 0.2});
        bool asked = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            asked = true;
            box->button(QMessageBox::Cancel)->click();
        });
        screen.canvas()->handleKey(key(KeyEvent::Code::up, false, true));
        screen.settle();
        QVERIFY(asked);
        QCOMPARE(vm.positionCaption(), QStringLiteral("2 of 2"));
        QVERIFY(vm.state().isDirty);
    }

    // A click selects a box and leaves the manifest clean; a drag moves it and
    // marks the manifest edited.
    void dragMarksDirtyClickDoesNot()
    {
        Screen screen;
        VisualizerViewModel &vm = screen.vm();
        ROIOverlay *cards = screen.canvas()->overlay(Kind::cards);
        QVERIFY(cards->isVisible());
        const Rect first = *vm.boxRect(Kind::cards, 0, 0);
        QTest::mouseClick(cards, Qt::LeftButton, {}, centreOf(cards, first));
        QCOMPARE(vm.state().selectedCardIdx, std::optional<int>(0));
        QVERIFY(!vm.state().isDirty);
        QCOMPARE(vm.state().status, QStringLiteral("Loaded"));
        QCOMPARE(cards->items().size(), std::size_t(1)); // only the selected box is left

        const QPoint from = centreOf(cards, first);
        QTest::mousePress(cards, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(cards, from - QPoint(10 * step, 0));
        QTest::mouseRelease(cards, Qt::LeftButton, {}, from - QPoint(40, 0));
        QVERIFY(vm.boxRect(Kind::cards, 0, 0)->x < first.x);
        QVERIFY(vm.state().isDirty);
        QCOMPARE(vm.state().status, QStringLiteral("Edited"));
    }

    // On the board view a click on a board card reaches it through the pot's overlay.
    void boardCardClickableUnderThePot()
    {
        Screen screen;
        VisualizerViewModel &vm = screen.vm();
        vm.setActiveLayer(EditLayer::board);
        ROIOverlay *board = screen.canvas()->overlay(Kind::board);
        QVERIFY(board->isVisible() && screen.canvas()->overlay(Kind::pot)->isVisible());
        const Rect card = *vm.boxRect(Kind::board, 0, 1);
        const QPoint inCanvas = board->mapTo(screen.canvas(), centreOf(board, card));
        QWidget *target = screen.canvas()->childAt(inCanvas);
        QCOMPARE(target, static_cast<QWidget *>(board));
        QTest::mouseClick(target, Qt::LeftButton, {}, centreOf(board, card));
        QCOMPARE(vm.state().selectedBoardIdx, std::optional<int>(1));
    }

    // Edit mode off: no overlay, nothing reacts, the boxes are drawn read-only.
    void editModeOff()
    {
        Screen screen;
        auto *toggle = screen.find<AnnotatorRectToggle>("editModeToggle");
        QVERIFY(toggle->isVisible() && toggle->isChecked());
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() - 12, toggle->height() / 2));
        QVERIFY(!screen.vm().state().editMode);
        for (Kind kind : {Kind::tokens, Kind::cards, Kind::board, Kind::pot})
            QVERIFY(!screen.canvas()->overlay(kind)->isVisible());
        QCOMPARE(screen.canvas()->content(), AnnotatorCanvas::Content::player);
    }

    // What the tool row shows: nothing without a folder; the status and "Edit"
    // with a folder; everything with a manifest.
    void toolRowGroups_data()
    {
        QTest::addColumn<int>("manifests"); // -1: no folder
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no folder") << -1 << QStringList{};
        QTest::newRow("empty folder") << 0 << QStringList{"annotatorStatusBadge", "editModeToggle"};
        QTest::newRow("manifest") << 1
                                  << QStringList{"deselectButton", "annotatorStatusBadge", "playerPicker",
                                                 "editModeToggle", "conflictsButton", "revertButton", "saveButton"};
    }
    void toolRowGroups()
    {
        QFETCH(int, manifests);
        QFETCH(QStringList, shown);
        Screen screen(manifests);
        if (manifests == 0) {
            screen.vm().chooseFolder(screen.dir.path());
            screen.settle();
        }
        QWidget *row = screen.find<QWidget>("annotatorToolRow");
        QStringList visible;
        for (const char *name : {"deselectButton", "annotatorStatusBadge", "playerPicker", "editModeToggle",
                                 "conflictsButton", "revertButton", "saveButton"}) {
            QWidget *w = row->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(w);
            if (w->isVisibleTo(row))
                visible << QString::fromLatin1(name);
            // Every control lies inside the row's 379 points.
            if (w->isVisibleTo(row))
                QVERIFY2(row->rect().contains(QRect(w->mapTo(row, QPoint(0, 0)), w->size())), name);
        }
        QCOMPARE(visible, shown);
    }

    void toolRowState()
    {
        Screen screen;
        VisualizerViewModel &vm = screen.vm();
        auto *deselect = screen.find<QPushButton>("deselectButton");
        auto *save = screen.find<QPushButton>("saveButton");
        auto *player = screen.find<QComboBox>("playerPicker");
        QVERIFY(!deselect->isEnabled());
        QCOMPARE(player->count(), 2);
        QCOMPARE(player->currentText(), QStringLiteral("Player 1"));
        QVERIFY(save->styleSheet().isEmpty());

        vm.selectBoardCard(0);
        QVERIFY(deselect->isEnabled());
        QTest::keyClick(&screen.view, Qt::Key_Escape);
        QVERIFY(!vm.hasSelection());

        vm.setBoxRect(Kind::pot, 0, 0, Rect{0.1, 0.1, 0.2, 0.2});
        QVERIFY(!save->styleSheet().isEmpty()); // prominent while there are unsaved edits
        QTest::mouseClick(save, Qt::LeftButton);
        screen.settle();
        QCOMPARE(vm.state().status, QStringLiteral("Saved"));
        QVERIFY(save->styleSheet().isEmpty());

        player->activated(1);
        QCOMPARE(vm.state().selectedPlayerIndex, qint64(2));
        vm.setActiveLayer(EditLayer::board);
        QVERIFY(!player->isVisibleTo(&screen.view));
        vm.setActiveLayer(EditLayer::cards);
        QCOMPARE(player->currentText(), QStringLiteral("Player 2"));

        // The badge cuts a long status; its popover holds the whole text.
        const QString longStatus = QStringLiteral("Save failed: Could not write /a/very/long/path/manifest_a.json");
        vm.setStatus(longStatus);
        auto *badge = screen.find<StatusBadge>("annotatorStatusBadge");
        QVERIFY(badge->shownText() != longStatus);
        QTest::mouseClick(badge, Qt::LeftButton);
        QVERIFY(vm.state().showStatusPopover);
        QTRY_VERIFY(badge->popover() && badge->popover()->isVisible());
        QCOMPARE(badge->popover()->findChild<QLabel *>("annotatorStatusText")->text(), longStatus);
        badge->popover()->hide();
        QVERIFY(!vm.state().showStatusPopover);
    }

    // Save pressed while the next manifest is still being read (its pictures
    // are large) does nothing: neither manifest's file changes, and the next
    // one arrives clean.
    void saveIsOffWhileTheNextManifestLoads()
    {
        Screen screen;
        VisualizerViewModel &vm = screen.vm();
        vm.setDiscardPrompt([] { return VisualizerViewModel::DiscardChoice::discard; });
        const QImage large = test::solidImage(QSize(4500, 3000), QColor(30, 110, 60));
        QVERIFY(large.save(screen.dir.filePath("board_b.png"), "PNG"));
        QVERIFY(large.save(screen.dir.filePath("player1_b.png"), "PNG"));
        const auto bytes = [&](const char *name) {
            QFile file(screen.dir.filePath(QString::fromLatin1(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray a = bytes("manifest_a.json");
        const QByteArray b = bytes("manifest_b.json");
        vm.setBoxRect(Kind::pot, 0, 0, Rect{0.1, 0.1, 0.2, 0.2});
        auto *save = screen.find<QPushButton>("saveButton");
        auto *revert = screen.find<QPushButton>("revertButton");
        QTest::mouseClick(screen.find<QPushButton>("nextManifestButton"), Qt::LeftButton);
        QVERIFY(vm.isLoadPending());
        QVERIFY(!save->isEnabled() && !revert->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(revert, Qt::LeftButton);
        screen.settle();
        QCOMPARE(bytes("manifest_a.json"), a);
        QCOMPARE(bytes("manifest_b.json"), b);
        QCOMPARE(vm.positionCaption(), QStringLiteral("2 of 2"));
        QCOMPARE(vm.state().status, QStringLiteral("Loaded"));
        QVERIFY(save->isEnabled() && revert->isEnabled());
    }

    // The "Edit" switch: anywhere on the row toggles it; its fill follows the
    // state and the palette, its outline the pointer.
    void rectToggle()
    {
        AnnotatorRectToggle untitled(QStringLiteral("Copy Tokens"), QStringLiteral("rectangle.on.rectangle"));
        QCOMPARE(untitled.toolTip(), QStringLiteral("Copy Tokens")); // the help falls back to the title
        AnnotatorRectToggle toggle(QStringLiteral("Edit"), QStringLiteral("pencil"), QStringLiteral("Enable to edit the annotation."));
        toggle.resize(120, 31);
        toggle.show();
        QCOMPARE(toggle.toolTip(), QStringLiteral("Enable to edit the annotation."));
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 20, 15)); // between the title and the dot
        QVERIFY(toggle.isChecked());
        QCOMPARE(toggle.accessibleDescription(), QStringLiteral("On"));
        for (const bool dark : {false, true}) {
            QPalette palette = toggle.palette();
            palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(240, 240, 240));
            toggle.setPalette(palette);
            toggle.setChecked(true);
            QVERIFY(qAbs(toggle.fillColor().alphaF() - (dark ? 0.35f : 0.2f)) < 1e-3);
            toggle.setChecked(false);
            QVERIFY(qAbs(toggle.fillColor().alphaF() - (dark ? 0.12f : 0.08f)) < 1e-3);
        }
        QCOMPARE(toggle.borderWidth(), 1.0);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&toggle, &enter);
        QCOMPARE(toggle.borderWidth(), 1.5);
        QVERIFY(qAbs(toggle.borderColor().alphaF() - (0.45f)) < 1e-3);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&toggle, &leave);
        QCOMPARE(toggle.borderWidth(), 1.0);
        // A long title shrinks to 85 % at most before it is cut.
        AnnotatorRectToggle longTitle(QStringLiteral("Overwrite filled labels in every manifest"), QStringLiteral("pencil"));
        longTitle.resize(140, 31);
        QCOMPARE(longTitle.titleScale(), 0.85);
    }

    // The header keeps one row while the tab is wide and gives the tool row a
    // row of its own beside the side menu.
    void headerRows()
    {
        Screen screen;
        screen.view.resize(1060, 700);
        QTRY_VERIFY(screen.view.isHeaderOnOneRow());
        screen.view.resize(680, 700);
        QTRY_VERIFY(!screen.view.isHeaderOnOneRow());
    }
};

QTEST_MAIN(TestAnnotatorCanvas)
#include "test_annotator_canvas.moc"
