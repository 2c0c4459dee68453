// The Session screen in the application's real window at its opening size,
// 1100 × 800: with the side menu and the inspector open or closed and every
// card and section open or closed, every visible control lies inside the
// column that holds it (reachable by scrolling down, never cut at a side) and
// keeps at least its natural height. Text is readable on a light and on a dark
// palette. Pictures of each state go to /tmp/quorvel-shots/screen/.

#include "SessionWindowFixture.h"

#include "app/views/ContentView.h"
#include "screen/inspector/ControlsCaptureView.h"
#include "screen/inspector/ControlsModelsView.h"
#include "screen/inspector/InspectorColumn.h"
#include "screen/regions/ROISettingsSectionView.h"
#include "widgets/controls/AdvancedToggleButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>

#include <QScopeGuard>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {

bool isControl(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget);
}

// The scroll area whose viewport `widget` is, if any, that scrolls vertically.
const QAbstractScrollArea *scrollingViewportOf(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    if (!area || area->viewport() != widget || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return nullptr;
    return area;
}

QString describe(const QWidget *widget)
{
    QStringList path;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QString name = w->objectName();
        path.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
    }
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    return path.mid(std::max<qsizetype>(0, path.size() - 4)).join(QLatin1Char('/')) + QStringLiteral(" \"")
        + text.left(30) + QLatin1Char('"');
}

// What is wrong with where and how `widget` is laid out: cut by a parent (a
// scrolling viewport only clips from above and below), narrower than its
// content or lower than its natural height.
QStringList faultsOf(const QWidget *widget)
{
    QStringList faults;
    QRect rect = widget->rect();
    for (const QWidget *child = widget; child && !child->isWindow(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        rect.translate(child->pos());
        if (const QAbstractScrollArea *area = scrollingViewportOf(parent)) {
            Q_UNUSED(area);
            if (rect.left() < 0 || rect.right() >= parent->width()) {
                faults << QStringLiteral("cut at a side of its scrolling column (x %1…%2 of %3)")
                              .arg(rect.left()).arg(rect.right()).arg(parent->width());
                break;
            }
            // Reachable by scrolling: from here on only its horizontal extent counts.
            rect = QRect(rect.left(), 0, rect.width(), std::min(rect.height(), parent->height()));
            continue;
        }
        if (!parent->rect().contains(rect)) {
            faults << QStringLiteral("cut by %1 (%2 in %3×%4)")
                          .arg(describe(parent))
                          .arg(QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()))
                          .arg(parent->width())
                          .arg(parent->height());
            break;
        }
        rect = rect.intersected(parent->rect());
    }

    // Where it shows, nothing of another part of the screen lies over its centre.
    const QPoint centre = widget->mapTo(widget->window(), widget->rect().center());
    if (!widget->testAttribute(Qt::WA_TransparentForMouseEvents) && widget->visibleRegion().contains(widget->rect().center())) {
        const QWidget *top = widget->window()->childAt(centre);
        if (top && top != widget && !widget->isAncestorOf(top))
            faults << QStringLiteral("covered by %1").arg(describe(top));
    }

    const int natural = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                                                    : widget->sizeHint().height();
    const int wanted = std::min(natural, widget->maximumHeight());
    if (widget->height() < wanted)
        faults << QStringLiteral("squeezed to %1 of %2 px high").arg(widget->height()).arg(wanted);
    if (widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored
        && widget->width() < std::min(widget->minimumSizeHint().width(), widget->maximumWidth()))
        faults << QStringLiteral("squeezed to %1 of %2 px wide").arg(widget->width()).arg(widget->minimumSizeHint().width());
    return faults;
}

QStringList layoutFaults(const QWidget *root)
{
    QStringList faults;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || !isControl(widget) || widget->window() != root->window())
            continue;
        for (const QString &fault : faultsOf(widget))
            faults << describe(widget) + QStringLiteral(": ") + fault;
    }
    return faults;
}

// WCAG relative luminance and contrast ratio (1…21).
double luminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `text` drawn with its transparency over `background`.
QColor blended(const QColor &text, const QColor &background)
{
    const double a = text.alphaF();
    return QColor::fromRgbF(float(background.redF() * (1 - a) + text.redF() * a),
                            float(background.greenF() * (1 - a) + text.greenF() * a),
                            float(background.blueF() * (1 - a) + text.blueF() * a));
}

// The colour a label's text is drawn on: its nearest ancestor that fills its
// background, else the window.
QColor backgroundOf(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

QStringList unreadableTexts(const QWidget *root)
{
    QStringList faults;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // The seat badges draw their own circle behind the number.
        if (label->objectName() == QLatin1String("seatBadge"))
            continue;
        const QColor text = label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                   label->foregroundRole());
        const QColor background = backgroundOf(label);
        // Text drawn with transparency lands on the background: judge the blend.
        const double ratio = contrastRatio(blended(text, background), background);
        if (ratio < 4.5)
            faults << describe(label) + QStringLiteral(": contrast %1").arg(ratio, 0, 'f', 2);
    }
    return faults;
}

// Opens every card of the column, the region settings card with all its
// fields, and both Advanced sections of the inspector.
void openEverything(PokerLogView &screen)
{
    PokerLogViewModel &vm = screen.vm();
    vm.setRecommendationCollapsed(false);
    vm.setBoardCollapsed(false);
    vm.setPlayersCollapsed(false);
    vm.setPreviewCollapsed(false);
    vm.setLogCollapsed(false);
    vm.setRoiCollapsed(false);
    screen.regionSettingsCard()->setExpandAll(true);
    for (const char *name : {"captureAdvancedButton", "modelsAdvancedButton"}) {
        auto *button = screen.inspector()->findChild<AdvancedToggleButton *>(QLatin1String(name));
        if (button->isCollapsed())
            button->click();
    }
}

QString rowName(bool menu, bool inspector, bool open)
{
    return QStringLiteral("menu-%1_inspector-%2_%3")
        .arg(menu ? QStringLiteral("open") : QStringLiteral("closed"),
             inspector ? QStringLiteral("open") : QStringLiteral("closed"),
             open ? QStringLiteral("all-open") : QStringLiteral("as-first-shown"));
}

} // namespace

class TestSessionLayout : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        forgetStoredState();
        useAppearance(false);
    }

    void everyControlFitsAtTheOpeningSize_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("inspector");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("inspectorWidth"); // 0: as it opens
        QTest::addColumn<double>("fontSize");    // 0: the default
        for (bool open : {false, true})
            for (bool menu : {false, true})
                for (bool inspector : {false, true})
                    QTest::newRow(qPrintable(rowName(menu, inspector, open))) << menu << inspector << open << 0 << 0.0;
        // Dragged to its narrowest beside the open side menu.
        QTest::newRow("menu-open_inspector-narrowest_all-open")
            << true << true << true << int(InspectorColumn::kMinimumWidth) << 0.0;
        // A desktop whose font is larger than Qt's own default (qt6ct's
        // users often set 11 points).
        QTest::newRow("menu-open_inspector-narrowest_all-open_font-11pt")
            << true << true << true << int(InspectorColumn::kMinimumWidth) << 11.0;
    }

    void everyControlFitsAtTheOpeningSize()
    {
        QFETCH(bool, menu);
        QFETCH(bool, inspector);
        QFETCH(bool, open);
        QFETCH(int, inspectorWidth);
        QFETCH(double, fontSize);
        const QFont defaultFont = QApplication::font();
        const auto restoreFont = qScopeGuard([&defaultFont] { QApplication::setFont(defaultFont); });
        if (fontSize > 0) {
            QFont larger = defaultFont;
            larger.setPointSizeF(fontSize);
            QApplication::setFont(larger);
        }
        SessionWindow w;
        QVERIFY(w.show());
        QCOMPARE(w.window->size(), QSize(1100, 800));
        PokerLogView &screen = w.screen();
        w.content().setSidebarVisible(menu);
        screen.setControlsSidebarPresented(inspector);
        if (open)
            openEverything(screen);
        SessionWindow::settle();
        if (inspectorWidth > 0) {
            auto *split = screen.findChild<QSplitter *>(QStringLiteral("sessionSplitter"));
            split->setSizes({split->width() - inspectorWidth, inspectorWidth});
            SessionWindow::settle();
            QCOMPARE(screen.inspector()->width(), inspectorWidth);
        }
        saveShot(w.window->grab().toImage(), QStringLiteral("layout_") + QString::fromLatin1(QTest::currentDataTag()));

        QCOMPARE(w.window->size(), QSize(1100, 800));
        const QStringList faults = layoutFaults(&screen);
        for (const QString &fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 controls do not fit").arg(faults.size())));
        // The column is the screen's: nothing spills past the window's right edge.
        const QRect inWindow(screen.mapTo(w.window.get(), QPoint(0, 0)), screen.size());
        QVERIFY(w.window->rect().contains(inWindow));
    }

    void textIsReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void textIsReadable()
    {
        QFETCH(bool, dark);
        useAppearance(dark);
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        SessionWindow w;
        QVERIFY(w.show());
        PokerLogView &screen = w.screen();

        // The inspector with Models' Advanced section open.
        screen.setControlsSidebarPresented(true);
        openEverything(screen);
        SessionWindow::settle();
        auto *models = screen.inspector()->findChild<QWidget *>(QStringLiteral("modelsAdvancedSection"));
        screen.inspector()->ensureWidgetVisible(models, 0, 0);
        SessionWindow::settle();
        saveShot(w.window->grab().toImage(), QStringLiteral("inspector-models-advanced_") + appearance);
        QStringList faults = unreadableTexts(&screen);

        // The region settings card with every field, the side menu open.
        screen.setControlsSidebarPresented(false);
        w.content().setSidebarVisible(true);
        SessionWindow::settle();
        auto *column = screen.findChild<QAbstractScrollArea *>(QStringLiteral("cardColumnScroll"));
        column->verticalScrollBar()->setValue(screen.regionSettingsCard()->parentWidget()->y());
        SessionWindow::settle();
        saveShot(w.window->grab().toImage(), QStringLiteral("region-settings-expanded_menu-open_") + appearance);
        faults << unreadableTexts(&screen);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(QLatin1Char('\n'))));
    }
};

QUORVEL_SESSION_WINDOW_TEST_MAIN(TestSessionLayout)
#include "test_session_layout.moc"
