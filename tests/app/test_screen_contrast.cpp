// Every tab of the application's real window at its opening size, 1100 × 800,
// with the side menu open and closed, on the Fusion style's light palette and
// on the palette qt6ct's "darker" scheme gives: the text a user can read there
// stands out from what it is drawn on by 4.5:1 (3:1 when large), and icons by
// 3:1. Text and icon colours are those the widgets draw with (their palette
// roles, a stylesheet's colours included); what lies behind them is measured
// on the rendered window. Pictures of every tab go to $QUORVEL_SHOTS_DIR
// (default /tmp/quorvel-shots/contrast/).

#include "SessionWindowFixture.h"

#include "screen/inspector/ControlsDatasetView.h"
#include "screen/inspector/InspectorColumn.h"
#include "widgets/style/AppStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr double kText = 4.5;
constexpr double kLargeText = 3.0;
constexpr double kIcon = 3.0;

// The colour most of `area` of `image` shows: what text or an icon there is
// drawn on (glyphs and strokes cover a small share of their box).
QColor dominantColor(const QImage &image, const QRect &area, int minimumAlpha = 0)
{
    // The sums are kept beside the count so that the result is the average of the real pixels, not
    // the rounded colour of the bin.
    struct Bin {
        int count = 0;
        qint64 r = 0, g = 0, b = 0;
    };
    QHash<int, Bin> bins;
    // Cutting to the image keeps the scan line reads in bounds. An empty area runs no loop and
    // ends in an invalid colour.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Reading pixels as QRgb needs a 32-bit format, which is why callers convert their images
        // to ARGB32 first.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) < minimumAlpha)
                continue;
            // The key keeps the top five bits of each channel, so nearly equal shades count
            // together. Red 200, green 100, blue 50 become 25, 12 and 6, and the key is 25600 +
            // 384 + 6 = 25990.
            Bin &bin = bins[(qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | (qBlue(pixel) >> 3)];
            ++bin.count;
            bin.r += qRed(pixel);
            bin.g += qGreen(pixel);
            bin.b += qBlue(pixel);
        }
    }
    Bin best;
    for (const Bin &bin : std::as_const(bins))
        if (bin.count > best.count)
            best = bin;
    // An invalid colour tells judge() that there was nothing to measure.
    if (best.count == 0)
        return {};
    return QColor(int(best.r / best.count), int(best.g / best.count), int(best.b / best.count));
}

// The pixel of `area` that stands out most from `background`: the ink of text
// a widget paints itself.
QColor strongestInk(const QImage &image, const QRect &area, const QColor &background)
{
    // A ratio of 1 is the lowest there is, so an area of one flat colour gives back the background
    // itself.
    QColor best = background;
    double ratio = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double r = AppStyle::contrastRatio(pixel, background);
            if (r > ratio) {
                ratio = r;
                best = pixel;
            }
        }
    return best;
}

// `ink` drawn with its transparency over `background`.
QColor over(const QColor &ink, const QColor &background)
{
    // The transparency goes in as the share of the mix, and the ink is stripped of it so that it
    // does not count twice.
    QColor opaque = AppStyle::mix(background, QColor(ink.rgb()), ink.alphaF());
    opaque.setAlpha(255);
    return opaque;
}

// Names a widget in a fault by the last three steps of its path below the window, using the class
// name where there is no object name. A path of a, b, c, d, e becomes "c/d/e", followed by up to
// 40 characters of the text.
QString describe(const QWidget *widget, const QString &text)
{
    QStringList path;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QString name = w->objectName();
        path.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
    }
    return path.mid(std::max<qsizetype>(0, path.size() - 3)).join(QLatin1Char('/')) + QStringLiteral(" \"")
        + text.left(40) + QLatin1Char('"');
}

bool isLarge(const QFont &font)
{
    // A font sized in pixels reports a point size of -1, so it counts as normal text and must meet
    // the stricter ratio.
    return font.pointSizeF() >= 18 || (font.bold() && font.pointSizeF() >= 14);
}

// Compares the live widgets of a window with a picture of it. The picture must show the window as
// it stands when walk() runs, because positions come from the widgets and backgrounds from the
// picture. It must also have one pixel per widget unit, since coordinates are used unscaled.
class ContrastCheck {
public:
    ContrastCheck(QWidget *window, QImage image) : m_window(window), m_image(std::move(image)) {}

    // Filled by walk(), and empty before it. A second walk() would add the same faults again.
    QStringList faults() const { return m_faults; }

    void walk()
    {
        for (QWidget *widget : m_window->findChildren<QWidget *>()) {
            // Hidden widgets are not in the picture, disabled ones are exempt, and a widget in a
            // window of its own has no place in this one.
            if (!widget->isVisible() || !widget->isEnabled() || widget->window() != m_window)
                continue;
            // The first matching type decides how a widget is checked. Check boxes and radio
            // buttons are abstract buttons and go that way. Widgets of other types are passed
            // over, though their children are still visited.
            if (auto *label = qobject_cast<QLabel *>(widget))
                checkLabel(label);
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                checkButton(button);
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                checkText(combo, combo->currentText(), combo->palette().color(QPalette::Active, QPalette::ButtonText),
                          combo->font());
            else if (auto *edit = qobject_cast<QLineEdit *>(widget))
                checkText(edit, edit->text(), edit->palette().color(QPalette::Active, QPalette::Text), edit->font());
            else if (auto *tabs = qobject_cast<QTabBar *>(widget))
                checkTabs(tabs);
            else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
                checkItems(view);
            else if (widget->inherits("quorvel::GuideNavigatorRow"))
                checkPaintedText(widget);
        }
    }

private:
    // Where `rect` of `widget` lies on the window, cut to what of it shows.
    QRect shown(const QWidget *widget, const QRect &rect) const
    {
        // A widget partly scrolled away or covered counts only with what shows. If 80 × 20 at
        // (100, 50) has its right half cut off, the result is 40 × 20 at (100, 50).
        const QRect visible = widget->visibleRegion().boundingRect().intersected(rect);
        return visible.isEmpty() ? QRect() : visible.translated(widget->mapTo(m_window, QPoint(0, 0)));
    }

    // Every check ends here. The background is the commonest colour in the area, so the area must
    // be mostly background and not span two differently coloured parts.
    void judge(const QWidget *widget, const QString &what, const QColor &ink, const QRect &area, double needed)
    {
        const QColor background = dominantColor(m_image, area);
        // This passes over areas with no pixels and icons with no solid ones, rather than
        // reporting them.
        if (!background.isValid() || !ink.isValid())
            return;
        // Transparent ink is blended first, so the ratio is that of the colour a reader sees.
        const double ratio = AppStyle::contrastRatio(over(ink, background), background);
        // The small margin lets a ratio through that misses the limit only by floating-point
        // rounding. A ratio of 4.48 against 4.5 is still reported.
        if (ratio + 1e-6 < needed)
            m_faults << describe(widget, what)
                            + QStringLiteral(": %1 on %2 is %3:1, needs %4:1")
                                  .arg(over(ink, background).name(), background.name())
                                  .arg(ratio, 0, 'f', 2)
                                  .arg(needed, 0, 'f', 1);
    }

    void checkText(const QWidget *widget, const QString &text, const QColor &ink, const QFont &font)
    {
        if (text.trimmed().isEmpty())
            return;
        const QRect area = shown(widget, widget->rect());
        // A sliver under 4 pixels, as at the edge of a scroll area, shows too little to tell the
        // background from the glyphs.
        if (area.width() < 4 || area.height() < 4)
            return;
        judge(widget, text, ink, area, isLarge(font) ? kLargeText : kText);
    }

    void checkIcon(const QWidget *widget, const QString &what, const QIcon &icon, const QSize &size,
                   const QRect &rect)
    {
        if (icon.isNull() || size.isEmpty())
            return;
        const QImage drawing = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        // The ink comes from the icon's own drawing, where nothing lies behind it. The alpha limit
        // of 200 leaves out the empty ground and the soft edges of strokes, which would otherwise
        // win or dilute the colour.
        const QColor ink = dominantColor(drawing, drawing.rect(), 200);
        const QRect area = shown(widget, rect);
        if (area.width() < 4 || area.height() < 4)
            return;
        judge(widget, what + QStringLiteral(" (icon)"), ink, area, kIcon);
    }

    void checkLabel(const QLabel *label)
    {
        // Rich text can carry its own colours, which the palette does not tell, and a picture has
        // no text colour at all.
        if (!label->pixmap().isNull() || label->textFormat() == Qt::RichText)
            return;
        // The Active group is named outright, so the result does not depend on whether the window
        // has the focus.
        checkText(label, label->text(), label->palette().color(QPalette::Active, label->foregroundRole()),
                  label->font());
    }

    void checkButton(const QAbstractButton *button)
    {
        // A button with only an icon passes through here unjudged, since its text is empty, and is
        // then judged by its icon alone.
        checkText(button, button->text(), button->palette().color(QPalette::Active, button->foregroundRole()),
                  button->font());
        checkIcon(button, button->text(), button->icon(), button->iconSize(), button->rect());
    }

    void checkTabs(const QTabBar *tabs)
    {
        for (int i = 0; i < tabs->count(); ++i) {
            // The tab's own colour is invalid unless one was set, and then the bar's palette
            // decides.
            const QColor own = tabs->tabTextColor(i);
            const QColor ink = own.isValid() ? own : tabs->palette().color(QPalette::Active, tabs->foregroundRole());
            const QRect area = shown(tabs, tabs->tabRect(i));
            if (area.isEmpty())
                continue;
            // Each tab is judged on its own rectangle, because the selected one can have a
            // different background. The limit for normal text holds whatever the font size.
            judge(tabs, tabs->tabText(i), ink, area, kText);
            checkIcon(tabs, tabs->tabText(i), tabs->tabIcon(i), tabs->iconSize(), tabs->tabRect(i));
        }
    }

    void checkItems(const QAbstractItemView *view)
    {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QWidget *viewport = view->viewport();
        // Only rows directly under the view's root are read, at most 500 of them, which bounds the
        // work on a long list.
        for (int row = 0; row < std::min(model->rowCount(view->rootIndex()), 500); ++row)
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                const QModelIndex index = model->index(row, column, view->rootIndex());
                // This rectangle is in the viewport's coordinates, not the view's, so the viewport
                // is also the widget passed to shown() and judge().
                const QRect rect = view->visualRect(index);
                const QString text = index.data().toString();
                if (text.isEmpty() || !viewport->rect().intersects(rect))
                    continue;
                const bool selected = view->selectionModel() && view->selectionModel()->isSelected(index);
                const QVariant own = index.data(Qt::ForegroundRole);
                // A colour from the model wins even on a selected row. Otherwise selection picks
                // the palette role, as the background there is the highlight.
                const QColor ink = own.isValid() ? own.value<QBrush>().color()
                                                 : view->palette().color(QPalette::Active, selected ? QPalette::HighlightedText
                                                                                                   : QPalette::Text);
                const QRect area = shown(viewport, rect);
                if (!area.isEmpty())
                    judge(viewport, text, ink, area, kText);
            }
    }

    // A row that paints its title itself: the strongest ink between its
    // leading accent bar and its trailing disclosure chevron.
    void checkPaintedText(const QWidget *widget)
    {
        // A row of 300 × 40 leaves 252 × 36: 8 pixels go at the left, 40 at the right, and 2 each
        // at the top and bottom.
        const QRect area = shown(widget, widget->rect().adjusted(8, 2, -40, -2));
        if (area.width() < 4 || area.height() < 4)
            return;
        const QColor background = dominantColor(m_image, area);
        // The edges of glyphs are blended towards the background, so the strongest pixel is the
        // closest to the colour the text was painted with.
        judge(widget, widget->objectName(), strongestInk(m_image, area, background), area, kText);
    }

    // Not owned: the window must outlive this object.
    QWidget *m_window;
    QImage m_image;
    QStringList m_faults;
};

QString shotsFolder()
{
    const QString folder = qEnvironmentVariable("QUORVEL_SHOTS_DIR");
    // A variable that is set but empty also gives the default folder.
    return folder.isEmpty() ? QStringLiteral("/tmp/quorvel-shots/contrast") : folder;
}

} // namespace

class TestScreenContrast : public QObject {
    Q_OBJECT

private slots:
    // Runs before every row, so that settings stored by the window of one row do not shape the
    // next.
    void init() { forgetStoredState(); }

    void everyTabReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("menu");
        // Makes four rows, from "light_menu-closed" to "dark_menu-open". The row's name also ends
        // the picture's file name, which keeps the rows from overwriting each other.
        for (bool dark : {false, true})
            for (bool menu : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1_menu-%2")
                                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                  menu ? QStringLiteral("open") : QStringLiteral("closed"))))
                    << dark << menu;
    }

    void everyTabReads()
    {
        QFETCH(bool, dark);
        QFETCH(bool, menu);
        // Style and palette are set before the window is made, so its widgets are built with them.
        // Both are set in every row, since they belong to the application and outlast the window.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(dark ? qt6ctDarkerPalette() : QApplication::style()->standardPalette());
        SessionWindow w;
        QVERIFY(w.show());
        // The pictures and results are meant for this size, so a window that opens at another
        // fails here.
        QCOMPARE(w.window->size(), QSize(1100, 800));
        w.content().setSidebarVisible(menu);
        QTabWidget *tabs = w.content().tabs();
        // Faults are gathered over all tabs and reported at the end, so one run shows all of them.
        QStringList faults;
        QDir().mkpath(shotsFolder());
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // A tab shown for the first time may still be laying itself out, and a picture taken
            // too early would not match the widget positions.
            SessionWindow::settle();
            // The guide with a topic chosen, as a reader has it.
            if (tabs->tabText(i) == QLatin1String("Guide")) {
                for (QWidget *row : tabs->currentWidget()->findChildren<QWidget *>()) {
                    if (row->inherits("quorvel::GuideNavigatorRow") && row->isVisible()) {
                        QTest::mouseClick(row, Qt::LeftButton);
                        // One topic is enough, and leaving the loop at once means that no row in
                        // the list is touched after the click has changed the page.
                        break;
                    }
                }
                SessionWindow::settle();
            }
            const QImage image = w.window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // Saved before the check, so there is a picture to look at for a failing tab too.
            image.save(QDir(shotsFolder()).filePath(QStringLiteral("%1_%2.png")
                                                       .arg(tabs->tabText(i).toLower(),
                                                            QString::fromLatin1(QTest::currentDataTag()))));
            ContrastCheck check(w.window.get(), image);
            check.walk();
            for (const QString &fault : check.faults())
                faults << tabs->tabText(i) + QStringLiteral(": ") + fault;
        }
        // The Session screen's inspector, down to the dataset panel with "Auto" on.
        tabs->setCurrentIndex(0);
        PokerLogView &screen = w.screen();
        // The sidebar is closed or open as the window left it, so it is opened here to make the
        // inspector's widgets visible to the check.
        screen.setControlsSidebarPresented(true);
        auto *dataset = screen.inspector()->findChild<ControlsDatasetView *>();
        QVERIFY(dataset);
        dataset->setAutoCaptureEnabled(true);
        SessionWindow::settle();
        // Two pictures are taken: one with the inspector's whole content as the scroll target, and
        // one scrolled to the dataset panel, because the check sees only what is on screen.
        for (QWidget *part : {static_cast<QWidget *>(screen.inspector()->widget()), static_cast<QWidget *>(dataset)}) {
            screen.inspector()->ensureWidgetVisible(part == dataset ? dataset : screen.inspector()->widget(), 0, 0);
            SessionWindow::settle();
            const QImage image = w.window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            image.save(QDir(shotsFolder()).filePath(QStringLiteral("session-inspector%1_%2.png")
                                                       .arg(part == dataset ? QStringLiteral("-dataset") : QString(),
                                                            QString::fromLatin1(QTest::currentDataTag()))));
            // A new check for each picture, as scrolling has moved the widgets. It walks the whole
            // window again, not just the part scrolled to.
            ContrastCheck check(w.window.get(), image);
            check.walk();
            for (const QString &fault : check.faults())
                faults << QStringLiteral("Session inspector: ") + fault;
        }
        // Both inspector passes see the same widgets outside the scrolled area and report them
        // under the same prefix, so equal lines are merged. Faults from different tabs keep their
        // own prefixes and stay apart.
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(QLatin1Char('\n'))));
    }
};

// The macro's main() gives a screen larger than the window at a pixel ratio of 1, which lets
// widget coordinates serve as picture coordinates.
QUORVEL_SESSION_WINDOW_TEST_MAIN(TestScreenContrast)
#include "test_screen_contrast.moc"
