/*
 * Drives the guide's widgets as a user would, with mouse presses and topic choices, and checks
 * what the sidebar, the page, the clipboard and the disk show afterwards. Much of the traffic goes
 * through the view's state object: a test sets a topic or a model there, or clicks a row that sets
 * it, and then reads the page that results. Helpers find rows, labels and titles by object name,
 * so those names are part of what the tests rely on. Most tests share one fresh view made before
 * each of them; the link test and the whole-window test build their own. The whole-window test
 * also writes screenshots to a fixed folder under /tmp.
 */
#include "account/MemorySecretStore.h"
#include "support/DarkPalette.h"

#include "account/UserStore.h"
#include "app/VersionStore.h"
#include "app/views/ContentView.h"
#include "app/views/MainWindow.h"
#include "guide/GuideState.h"
#include "guide/GuideTopics.h"
#include "guide/StrategySample.h"
#include "guide/views/CSVButtonsRow.h"
#include "guide/views/CSVPreviewBox.h"
#include "guide/views/CopyBox.h"
#include <QPlainTextEdit>
#include "guide/views/GuideFonts.h"
#include "guide/views/GuideNavigatorList.h"
#include "guide/views/GuideNavigatorRow.h"
#include "guide/views/GuidePageView.h"
#include "guide/views/GuideView.h"
#include "store/ObjectStore.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quorvel;
using guide::ModelKind;
using quorvel::test::darkPalette;

namespace {

const guide::GuideEnvironment kEnvironment{
    guide::GuideLinks(QStringLiteral("https://quorvel.example"), QStringLiteral("https://models.quorvel.example")),
    QStringLiteral("~/.local/share/Quorvel_Models")};

// Grabs the widget into a PNG, replacing an earlier shot of the same name. mkpath also succeeds
// when the folder is already there. A failed save marks the test as failed but returns from this
// helper only, so the calling test goes on.
void saveShot(QWidget *widget, const QString &name)
{
    QTest::qWait(100); // let layouts and scroll bars settle
    const QString folder = QStringLiteral("/tmp/quorvel-shots/guide");
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Rows of the sidebar that are shown, by level, in order.
QStringList shownRows(GuideView &view)
{
    QStringList ids;
    // The search goes through every nested list as well. isVisible is true only if all parents are
    // shown too, so rows inside a hidden list are left out.
    for (GuideNavigatorRow *row : view.navigator()->findChildren<GuideNavigatorRow *>()) {
        if (row->isVisible())
            ids << row->item().id;
    }
    return ids;
}

// Returns null when no such row exists. Tests use that to tell a branch whose list is gone from
// one that is open, so check the result before using it where the branch may be closed.
GuideNavigatorRow *rowOf(QWidget *root, const QString &id)
{
    return root->findChild<GuideNavigatorRow *>(QStringLiteral("guideRow_") + id);
}

// Empty labels are left out, and without a page the list is empty. Callers look for a whole label
// with contains on the list, or join the list first to find part of a label.
QStringList pageLabelTexts(GuideView &view)
{
    QStringList texts;
    if (!view.page())
        return texts;
    for (QLabel *label : view.page()->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

QString pageTitle(GuideView &view)
{
    if (!view.page())
        return QString();
    // The title label has one of three object names, depending on the page. They are tried in this
    // order and the first one found wins; with none of them the result is empty, which fails a
    // comparison with a real title.
    for (const char *name : {"pageTitle", "sectionHeaderTitle", "guideHeading"}) {
        if (auto *label = view.page()->findChild<QLabel *>(QString::fromLatin1(name)))
            return label->text();
    }
    return QString();
}

void click(QWidget *widget)
{
    // A null widget fails here instead of crashing in the mouse call. QVERIFY returns from this
    // helper only, so the caller's next lines still run.
    QVERIFY(widget);
    // The press lands a third of the way across and halfway down: in a widget of 240 by 30 that is
    // the point (80, 15).
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 3, widget->height() / 2));
}

// Every text label of the detail pane gets the room its text needs: nothing cut
// or squeezed. A label that cannot fit its width in one line wraps.
void checkNothingSqueezed(GuideView &view, const QString &where)
{
    // The search starts at the widget inside the scroll area, so the scroll bars and the sidebar
    // are not measured.
    QWidget *content = view.detailPane()->widget();
    for (QLabel *label : content->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // The message names the topic and the text, because a bare failure inside this loop would
        // not tell which label on which page was too small.
        const QString what = where + QStringLiteral(": ") + label->text();
        // A wrapping label is judged by height, since its width is given by the layout:
        // heightForWidth tells how tall the text becomes at the present width. A label on one line
        // is judged by width alone.
        if (label->wordWrap())
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(what));
        else
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(what));
    }
    for (QPushButton *button : content->findChildren<QPushButton *>()) {
        if (button->isVisible())
            QVERIFY2(button->width() >= button->sizeHint().width() && button->height() >= button->sizeHint().height(),
                     qPrintable(where + ": " + button->text()));
    }
    // Copy boxes are checked even when hidden, unlike the labels and buttons above; each text view
    // needs at least 120 pixels of height.
    for (CopyBox *box : content->findChildren<CopyBox *>())
        QVERIFY2(box->textView()->height() >= 120, qPrintable(where));
    // The page is never wider than its pane: only the CSV grid scrolls sideways.
    QCOMPARE(view.detailPane()->horizontalScrollBar()->maximum(), 0);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. initTestCase runs once, init and
// cleanup run around each test and again for each data row, and a slot whose name ends in _data
// only supplies rows to the test of the same name.
class TestGuideView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fusion comes with Qt on every platform, so size hints and margins do not follow the
        // desktop's own style.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // A new guide for each test, shown at a plain size.
    void init()
    {
        // The second argument receives the addresses to open. An empty function keeps these tests
        // from starting a browser.
        m_view = std::make_unique<GuideView>(kEnvironment, [](const QUrl &) {});
        m_view->resize(900, 700);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // The view is destroyed after each test, so no selection, open branch or running timer reaches
    // the next one.
    void cleanup() { m_view.reset(); }

    void opensOnThePlaceholderWithBranchesClosed()
    {
        GuideView &view = *m_view;
        QVERIFY(!view.page());
        auto *placeholder = view.findChild<QLabel *>(QStringLiteral("guidePlaceholderText"));
        QVERIFY(placeholder && placeholder->isVisible());
        QCOMPARE(placeholder->text(), QStringLiteral("Select a topic on the left"));
        // The expected list holds just the top-level ids, so the comparison fails if a nested row
        // is showing, if a top row is missing, or if the order differs.
        QStringList top;
        for (const guide::GuideItem &item : guide::guideTopics())
            top << item.id;
        QCOMPARE(shownRows(view), top);
        QVERIFY(view.sidebar()->width() >= GuideView::sidebarMinimumWidth);
        QVERIFY(view.sidebar()->width() <= GuideView::sidebarMaximumWidth);
        QCOMPARE(view.state()->selectedModel(), ModelKind::playerAreas);
    }

    void rowClicksOpenBranchesAndSelectTopics()
    {
        GuideView &view = *m_view;

        // The first click on a closed branch only opens it. The second click below, on the branch
        // that is now open, selects its own page.
        click(rowOf(&view, QStringLiteral("core_tabs")));
        QVERIFY(!view.page()); // opened, not selected
        QVERIFY(view.navigator()->nestedList(QStringLiteral("core_tabs")));
        QTRY_VERIFY(rowOf(&view, QStringLiteral("core_visualizer")) &&
                    rowOf(&view, QStringLiteral("core_visualizer"))->isVisible());

        click(rowOf(&view, QStringLiteral("core_tabs")));
        QCOMPARE(view.state()->selectedID(), std::optional<QString>(QStringLiteral("core_tabs")));
        QCOMPARE(pageTitle(view), QStringLiteral("Core Tabs"));

        click(rowOf(&view, QStringLiteral("core_visualizer")));
        QCOMPARE(pageTitle(view), QStringLiteral("Annotator"));
        QVERIFY(rowOf(&view, QStringLiteral("core_visualizer"))->appearance().selected);
        QVERIFY(!rowOf(&view, QStringLiteral("core_tabs"))->appearance().selected);

        // A nested title starts further in than a top-level one: indent and spacing
        // inside a list inset a further 10.
        GuideNavigatorRow *top = rowOf(&view, QStringLiteral("core_tabs"));
        // Both title positions are mapped into the view's coordinates, because each row's
        // titleRect is relative to that row. The expected difference is 32 pixels.
        GuideNavigatorRow *nested = rowOf(&view, QStringLiteral("core_visualizer"));
        const int topStart = top->mapTo(&view, top->titleRect().topLeft()).x();
        const int nestedStart = nested->mapTo(&view, nested->titleRect().topLeft()).x();
        QCOMPARE(nestedStart - topStart, 14 + 8 + 10);

        // Opening another top-level branch closes this one (and forgets its list).
        click(rowOf(&view, QStringLiteral("models")));
        // The wait is for the nested row to be gone, not just hidden, since the lookup finds
        // hidden rows too. The page title stays as it was, because opening a branch does not
        // select anything.
        QTRY_VERIFY(!rowOf(&view, QStringLiteral("core_visualizer")));
        QVERIFY(rowOf(&view, QStringLiteral("download_links"))->isVisible());
        QCOMPARE(pageTitle(view), QStringLiteral("Annotator"));
    }

    void chevronClosesWithoutTouchingTheSelection()
    {
        GuideView &view = *m_view;
        // The same button is kept through all three presses, so the row of the branch itself must
        // survive opening and closing; only its nested rows go away.
        QToolButton *chevron = rowOf(&view, QStringLiteral("create_custom_model"))->chevron();
        QCOMPARE(chevron->toolTip(), QStringLiteral("Expand"));
        QTest::mouseClick(chevron, Qt::LeftButton);
        QCOMPARE(chevron->toolTip(), QStringLiteral("Collapse"));
        QVERIFY(!view.page()); // the chevron selects nothing
        click(rowOf(&view, QStringLiteral("annotate")));
        QCOMPARE(view.state()->selectedID(), std::optional<QString>(QStringLiteral("annotate")));

        QTest::mouseClick(chevron, Qt::LeftButton);
        // The selected row disappears with its list, while the selected id stays in the state and
        // keeps the page up. When the branch opens again, the new row must take its selected look
        // from that state.
        QTRY_VERIFY(!rowOf(&view, QStringLiteral("annotate")));
        QCOMPARE(view.state()->selectedID(), std::optional<QString>(QStringLiteral("annotate")));
        QCOMPARE(pageTitle(view), QStringLiteral("2) Annotate / Correct (Annotator)"));

        QTest::mouseClick(chevron, Qt::LeftButton);
        QTRY_VERIFY(rowOf(&view, QStringLiteral("annotate")));
        QVERIFY(rowOf(&view, QStringLiteral("annotate"))->appearance().selected);
    }

    void hoverNeverHidesTheSelection()
    {
        GuideView &view = *m_view;
        GuideNavigatorRow *quick = rowOf(&view, QStringLiteral("quick_start"));
        GuideNavigatorRow *privacy = rowOf(&view, QStringLiteral("privacy"));
        QTest::mouseMove(quick);
        QTRY_VERIFY(quick->appearance().hovered);
        // The two fills are checked with the pointer on the same row: gray while it is only
        // hovered, then accent once selected. Selection therefore has to win over hover when the
        // fill is chosen.
        QCOMPARE(quick->appearance().fill(), guide::NavigatorRow::Fill::gray);
        click(quick);
        QCOMPARE(quick->appearance().fill(), guide::NavigatorRow::Fill::accent);
        QTest::mouseMove(privacy);
        QTRY_VERIFY(privacy->appearance().hovered);
        QVERIFY(!quick->appearance().hovered);
    }

    void longTitlesStayOnOneLine()
    {
        // Sixty wide letters cannot fit in 240 pixels, so the shown title must be cut and end in
        // an ellipsis (U+2026). The height comparison after the resize shows that the narrow width
        // did not make the row ask for a second line.
        guide::GuideItem item{QStringLiteral("long"), QString(60, QLatin1Char('W')), {}};
        GuideNavigatorRow row(item, 1);
        row.resize(240, row.sizeHint().height());
        QVERIFY(row.shownTitle().endsWith(QChar(0x2026)));
        QVERIFY(row.shownTitle().size() < item.title.size());
        QCOMPARE(row.height(), row.sizeHint().height());
    }

    void sectionCardsOpenTheirTopic()
    {
        GuideView &view = *m_view;
        view.state()->setSelectedID(QStringLiteral("core_tabs"));
        const QStringList targets{"core_session", "core_tracker", "core_visualizer", "core_converter", "core_combiner"};
        const QStringList titles{"Session", "Tracker", "Annotator", "Converter", "Combiner"};
        for (int i = 0; i < targets.size(); ++i) {
            // Each round goes back to the parent page, because the press in the round before has
            // moved on to a section page that lacks the other cards.
            view.state()->setSelectedID(QStringLiteral("core_tabs"));
            auto *button = view.page()->findChild<QPushButton *>(QStringLiteral("openSectionButton_") + targets[i]);
            QVERIFY(button && button->isVisible());
            QCOMPARE(button->text(), QStringLiteral("Open section"));
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(view.state()->selectedID(), std::optional<QString>(targets[i]));
            QCOMPARE(pageTitle(view), titles[i]);
        }
        // The branch of the opened topic stays closed in the sidebar.
        QVERIFY(!view.navigator()->nestedList(QStringLiteral("core_tabs")));
        // Selecting through a card changes the page only. The nested row does not exist at all, so
        // the lookup gives null.
        QVERIFY(!rowOf(&view, QStringLiteral("core_combiner")));
    }

    void modelPickerChoiceHoldsAcrossPages()
    {
        GuideView &view = *m_view;
        view.state()->setSelectedID(QStringLiteral("build_dataset"));
        auto *picker = view.page()->findChild<QComboBox *>(QStringLiteral("modelPicker"));
        QCOMPARE(picker->currentText(), QStringLiteral("Player Areas Detector"));
        QCOMPARE(picker->count(), 3);
        // Index 0 is the player areas model, 1 the board cards model and 2 the classifier. The
        // text is waited for, so the page may refresh after the signal has returned.
        picker->setCurrentIndex(1);
        QTRY_VERIFY(pageLabelTexts(view).contains(
            QStringLiteral("Ensure the board and pot area are visible in the Table ROI.")));

        view.state()->setSelectedID(QStringLiteral("annotate"));
        // The picker is looked up again after the topic changes, so the check reads the box of the
        // page now shown. It starts on the earlier choice because the model is kept in the view's
        // state and not in the page.
        picker = view.page()->findChild<QComboBox *>(QStringLiteral("modelPicker"));
        QCOMPARE(picker->currentText(), QStringLiteral("Board Cards Detector"));
        QVERIFY(pageLabelTexts(view).contains(QStringLiteral("Adjust board card boxes (B1…B5) and the Pot box (potRect).")));

        view.state()->setSelectedID(QStringLiteral("train_createml"));
        QVERIFY(pageLabelTexts(view).join('\n').contains(QStringLiteral("Run “quorvel-train detector”")));
        view.page()->findChild<QComboBox *>(QStringLiteral("modelPicker"))->setCurrentIndex(2);
        QTRY_VERIFY(pageLabelTexts(view).join('\n').contains(QStringLiteral("Run “quorvel-train classifier”")));
    }

    void copyBoxCopiesAndShowsCopiedForAWhile()
    {
        GuideView &view = *m_view;
        view.state()->setSelectedID(QStringLiteral("strategy_tabular_external"));
        CopyBox *promptBox = nullptr;
        // The box is picked by its text, so the test does not depend on how many copy boxes the
        // page has or on their order.
        for (CopyBox *box : view.page()->findChildren<CopyBox *>()) {
            if (box->text() == guide::StrategySample::prompt())
                promptBox = box;
        }
        QVERIFY(promptBox);
        QCOMPARE(promptBox->copyButton()->text(), QStringLiteral("Copy"));

        // Known other text goes in first, so the comparison below can pass only if the press
        // really wrote to the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        QElapsedTimer clock;
        // The clock starts before the press, so the measured time is never shorter than the
        // feedback itself.
        clock.start();
        QTest::mouseClick(promptBox->copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), guide::StrategySample::prompt());
        QCOMPARE(promptBox->copyButton()->text(), QStringLiteral("Copied"));

        // A second press a second later does not extend the first one's feedback.
        QTest::qWait(1000);
        QTest::mouseClick(promptBox->copyButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(promptBox->copyButton()->text(), QStringLiteral("Copy"), 3000);
        // The lower bound shows that the full feedback time passed, the upper one that the second
        // press did not restart it. If copiedFeedbackMs were 1500, a reset from 1500 to 2399 ms
        // would pass, while a restarted timer would end near 2500 and fail. The test needs a
        // feedback time above the 1000 ms wait, or the second press would begin a new one.
        const qint64 reset = clock.elapsed();
        QVERIFY2(reset >= CopyBox::copiedFeedbackMs && reset < 1000 + CopyBox::copiedFeedbackMs - 100,
                 qPrintable(QString::number(reset)));
    }

    void copyBoxWithEmptyTextLeavesAnEmptyClipboard()
    {
        // The braces matter: with round brackets this line would declare a function that returns a
        // CopyBox.
        CopyBox box{QString()};
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        box.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QVERIFY(box.isCopied());
    }

    void csvButtonsCopyTheSample()
    {
        GuideView &view = *m_view;
        view.state()->setSelectedID(QStringLiteral("strategy_tabular_external"));
        CSVButtonsRow *buttons = view.page()->csvButtons();
        QVERIFY(buttons);
        QTest::mouseClick(buttons->copyHeaderButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), guide::StrategySample::headerLine());
        // The fixed length catches a change to the header text that the comparison above would
        // miss, since that one takes both sides from the same source.
        QCOMPARE(QGuiApplication::clipboard()->text().size(), 170);
        QTest::mouseClick(buttons->copySampleButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), guide::StrategySample::sampleCSVText());
        // The last row ends in two empty fields, and their commas must stay. Nothing follows them,
        // not even a line break.
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(QStringLiteral(",h,,")));
    }

    void csvPreviewShowsCellsVerbatim_data()
    {
        // cellsPerRow counts the header as the first line if there is one. The ragged case gives
        // 2, 3, 1: two header cells, then rows of three and one, neither padded nor cut to the
        // header. Without a header the first entry belongs to the first data row.
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<int>>("cellsPerRow");
        QTest::newRow("the sample") << guide::StrategySample::header() << guide::StrategySample::rows()
                                    << QList<int>{21, 21, 21, 21};
        QTest::newRow("no rows") << QStringList{"a", "b"} << QList<QStringList>{} << QList<int>{2};
        QTest::newRow("no header") << QStringList{} << QList<QStringList>{{"1", "2"}} << QList<int>{2};
        QTest::newRow("ragged rows") << QStringList{"a", "b"} << QList<QStringList>{{"1", "2", "3"}, {"4"}}
                                     << QList<int>{2, 3, 1};
        QTest::newRow("a long value") << QStringList{"a"}
                                      << QList<QStringList>{{QString(40, QLatin1Char('x')), "y"}, {"z"}}
                                      << QList<int>{1, 2, 1};
    }

    void csvPreviewShowsCellsVerbatim()
    {
        QFETCH(QStringList, header);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<int>, cellsPerRow);
        CSVPreviewBox box(header, rows);
        const CSVPreviewBox::Geometry &geometry = box.geometry();
        QCOMPARE(int(geometry.cells.size()), int(cellsPerRow.size()));
        // An empty header adds no line, so row 0 of the geometry is then the first data row.
        // Adding an empty list here would shift every later row by one.
        const QList<QStringList> lines = header.isEmpty() ? rows : QList<QStringList>{header} + rows;
        for (int row = 0; row < geometry.cells.size(); ++row) {
            const QList<QRect> &cells = geometry.cells[row];
            QCOMPARE(int(cells.size()), cellsPerRow[row]);
            // Adds up the cell widths for the centring check below. The left and right margins may
            // differ by one pixel: a row of 100 in a box of 203 leaves 103, split into 51 and 52.
            int rowWidth = 0;
            for (int column = 0; column < cells.size(); ++column) {
                QCOMPARE(box.cellText(row, column), lines[row][column]);
                // A cell is never narrower than the minimum, nor than its own text in the
                // preview's font.
                QVERIFY(cells[column].width() >= CSVPreviewBox::minimumCellWidth);
                QVERIFY(cells[column].width() >= QFontMetrics(GuideFonts::footnoteMonospaced()).horizontalAdvance(lines[row][column]));
                // QRect::right() is left plus width minus one, so cells that touch differ by one:
                // a cell at 0 with width 60 has its right edge at 59, and the next starts at 60.
                if (column > 0)
                    QCOMPARE(cells[column].left(), cells[column - 1].right() + 1);
                const bool headerRow = !header.isEmpty() && row == 0;
                // Shading falls on columns 1, 3, 5 and so on of data rows. The header row has
                // none, but with an empty header row 0 is a data row and is shaded like the
                // others.
                QCOMPARE(box.isShaded(row, column), !headerRow && column % 2 == 1);
                rowWidth += cells[column].width();
            }
            // Rows are centred in the widest row.
            if (!cells.isEmpty())
                QVERIFY(qAbs(cells.first().left() - (geometry.size.width() - rowWidth - cells.first().left())) <= 1);
        }
        QVERIFY(box.sizeHint().height() >= 140);
    }

    void sampleIsSavedThroughTheSaveDialog()
    {
        QTemporaryDir dir;
        GuideView &view = *m_view;
        view.state()->setSelectedID(QStringLiteral("strategy_tabular_external"));
        QSignalSpy saved(&view, &GuideView::sampleCSVSaved);

        // Cancelled: nothing written.
        QTest::mouseClick(view.page()->csvButtons()->saveButton(), Qt::LeftButton);
        // The press returns while the dialog is still open, so the test can work on it from here.
        // A dialog that ran its own event loop would hold the test at the press.
        QFileDialog *dialog = view.saveDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Only the part after the last slash is compared, because the starting folder depends on
        // the machine. value(0) gives an empty string if nothing is selected, which fails the
        // check without a crash.
        QCOMPARE(dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1), QStringLiteral("strategy_sample.csv"));
        dialog->reject();
        QTRY_VERIFY(!view.saveDialog());

        for (int round = 0; round < 2; ++round) {
            // The second round saves over the first file; the dialog asks first.
            QTest::mouseClick(view.page()->csvButtons()->saveButton(), Qt::LeftButton);
            dialog = view.saveDialog();
            QVERIFY(dialog);
            // The folder is set before the name, so that the bare file name is resolved inside the
            // temporary folder.
            dialog->setDirectory(dir.path());
            dialog->selectFile(QStringLiteral("strategy_sample.csv"));
            if (round == 1) {
                // The timer must be set before accept is called. The overwrite question runs its
                // own event loop inside accept, and only a call already queued can press Yes
                // there; without it the test would hang at the question.
                QTimer::singleShot(0, [] {
                    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                        box->button(QMessageBox::Yes)->click();
                });
            }
            // accept is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs, with its overwrite check.
            static_cast<QDialog *>(dialog)->accept();
            QTRY_COMPARE(saved.size(), round + 1);
            QFile file(dir.filePath(QStringLiteral("strategy_sample.csv")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), guide::StrategySample::sampleCSVText().toUtf8());
            // Waits until the view has let go of the dialog, so the next round cannot pick up the
            // old one.
            QTRY_VERIFY(!view.saveDialog());
        }
        QVERIFY(!view.page()->csvButtons()->errorLabel()->isVisible());
    }

    void failedSaveIsShownAndLeavesNoFile()
    {
        QTemporaryDir dir;
        // A plain file stands where the path needs a folder, so the write fails for every user. A
        // folder without write permission would not stop root.
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        GuideView &view = *m_view;
        view.state()->setSelectedID(QStringLiteral("strategy_tabular_external"));
        QSignalSpy failed(&view, &GuideView::sampleCSVSaveFailed);
        view.writeSampleCSV(dir.filePath(QStringLiteral("not-a-folder/strategy_sample.csv")));
        QTRY_COMPARE(failed.size(), 1);
        QLabel *error = view.page()->csvButtons()->errorLabel();
        QVERIFY(error->isVisible());
        QVERIFY(error->text().startsWith(QStringLiteral("Could not save strategy_sample.csv: ")));
        // The folder holds just the blocking file, so the failed save left no partial or temporary
        // file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"not-a-folder"});

        // A later good save clears it.
        QSignalSpy saved(&view, &GuideView::sampleCSVSaved);
        view.writeSampleCSV(dir.filePath(QStringLiteral("strategy_sample.csv")));
        QTRY_COMPARE(saved.size(), 1);
        QVERIFY(!error->isVisible());
    }

    void linksOpenTheirHttpsAddresses_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("downloads");
        // The expected addresses are in the order the test presses the buttons: FAQ, website, then
        // download. An empty list also means that both support buttons are disabled and the
        // download link is absent.
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("configured") << "https://quorvel.example" << "https://models.quorvel.example"
                                    << QStringList{"https://quorvel.example/faq", "https://quorvel.example",
                                                   "https://models.quorvel.example/BoardCards_v1.onnx"};
        QTest::newRow("not configured") << "" << "" << QStringList{};
        QTest::newRow("plain http") << "http://quorvel.example" << "http://models.quorvel.example" << QStringList{};
    }

    void linksOpenTheirHttpsAddresses()
    {
        QFETCH(QString, site);
        QFETCH(QString, downloads);
        QFETCH(QStringList, opened);
        // Declared before the view, because the view's opener writes into this list and must not
        // outlive it.
        QStringList seen;
        GuideView view(guide::GuideEnvironment{guide::GuideLinks(site, downloads), QStringLiteral("~/m")},
                       [&seen](const QUrl &url) { seen << url.toString(); });
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.state()->setSelectedID(QStringLiteral("links_support"));
        auto *faq = view.page()->findChild<QPushButton *>(QStringLiteral("openFAQButton"));
        auto *website = view.page()->findChild<QPushButton *>(QStringLiteral("websiteButton"));
        QCOMPARE(faq->isEnabled(), !opened.isEmpty());
        QCOMPARE(website->isEnabled(), !opened.isEmpty());
        // Both buttons are pressed in every case. A disabled button ignores the press, so the list
        // must stay empty when there is no https address.
        QTest::mouseClick(faq, Qt::LeftButton);
        QTest::mouseClick(website, Qt::LeftButton);
        view.state()->setSelectedID(QStringLiteral("download_links"));
        // Without an address there is no link, and the page says why.
        auto *download = view.page()->findChild<QPushButton *>(QStringLiteral("downloadLink0"));
        QCOMPARE(download != nullptr, !opened.isEmpty());
        if (download) {
            QCOMPARE(download->text(), QStringLiteral("Board Cards Detector v1 (.onnx)"));
            QVERIFY(download->isEnabled());
            QTest::mouseClick(download, Qt::LeftButton);
        }
        QCOMPARE(seen, opened);
    }

    void everyPageFitsTheWindowAndLooksRight_data()
    {
        QTest::addColumn<bool>("sideMenu");
        QTest::newRow("side menu closed") << false;
        QTest::newRow("side menu open") << true;
    }

    void everyPageFitsTheWindowAndLooksRight()
    {
        QFETCH(bool, sideMenu);
        // The palette belongs to the whole application and would carry over to later tests, so the
        // old one is kept and put back at the end.
        const QPalette previous = QApplication::palette();
        QApplication::setPalette(darkPalette());
        QTemporaryDir dir;
        auto store = ObjectStore::open(dir.filePath(QStringLiteral("quorvel.sqlite")));
        QVERIFY(store);
        UserStore users(AuthService::Config{QString(), QString(), std::nullopt}, std::make_shared<MemorySecretStore>());
        VersionStore versions(QStringLiteral("1.0.0"), QUrl());
        {
            // The window gets plain pointers to the store, the users and the versions. They are
            // declared outside this block, so they outlive it, and the window is gone before the
            // palette changes back.
            MainWindow window(ContentEnvironment{store->get(), &users}, &versions, WebLinks::SiteLinks{},
                              [](const QUrl &) {});
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.size(), QSize(1100, 800));
            QTabWidget *tabs = window.contentView()->tabs();
            auto *view = tabs->findChild<GuideView *>();
            QVERIFY(view);
            QCOMPARE(view->objectName(), QStringLiteral("guideTab"));
            // The guide must be the current tab: the size checks skip labels and buttons that are
            // not visible, so on a hidden tab they would pass without measuring them.
            tabs->setCurrentWidget(view);
            window.contentView()->setSidebarVisible(sideMenu);
            QTest::qWait(50);
            // Keeps the shots of the two data rows apart, since both use the same base names.
            const QString suffix = sideMenu ? QStringLiteral("-side-menu") : QString();

            saveShot(&window, QStringLiteral("guide-start") + suffix);
            click(rowOf(view, QStringLiteral("create_custom_model")));
            saveShot(&window, QStringLiteral("guide-open-branch") + suffix);

            for (const QString &id : guide::allTopicIDs()) {
                view->state()->setSelectedID(id);
                // Gives the new page time to be laid out; measured at once, its labels might not
                // have their final sizes yet.
                QTest::qWait(30);
                QVERIFY2(view->page(), qPrintable(id));
                checkNothingSqueezed(*view, id);
            }
            view->state()->setSelectedID(QStringLiteral("strategy_tabular_external"));
            saveShot(&window, QStringLiteral("guide-strategy") + suffix);
            view->detailPane()->verticalScrollBar()->setValue(view->detailPane()->verticalScrollBar()->maximum() / 2);
            saveShot(&window, QStringLiteral("guide-strategy-csv") + suffix);
            // The model is chosen before the topic, so the training page opens with the
            // classifier's text.
            view->state()->setSelectedModel(ModelKind::cardClassifier);
            view->state()->setSelectedID(QStringLiteral("train_createml"));
            saveShot(&window, QStringLiteral("guide-train") + suffix);
            view->state()->setSelectedID(QStringLiteral("core_tabs"));
            saveShot(&window, QStringLiteral("guide-core-tabs") + suffix);
        }
        QApplication::setPalette(previous);
    }

private:
    std::unique_ptr<GuideView> m_view;
};

// Supplies main and the application object. The moc file has to be included here because the class
// with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestGuideView)
#include "test_guide_view.moc"
