// Shared drawing and layout pieces every screen uses: the colours follow the
// palette (light and dark), every symbol a screen names is drawn, and the
// adaptive grid fits its columns to the width it is given.

#include "support/DarkPalette.h"

#include "widgets/controls/AdaptiveGridLayout.h"
#include "widgets/controls/CardChrome.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/BandedShape.h"
#include "widgets/style/SymbolGlyph.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QStyle>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace quorvel;

namespace {

// A palette set for the scope of a test.
struct PaletteScope {
    QPalette saved = QApplication::palette();
    explicit PaletteScope(const QPalette &palette) { QApplication::setPalette(palette); }
    ~PaletteScope() { QApplication::setPalette(saved); }
};

int inkedPixels(const QString &symbol)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        SymbolGlyph::paint(painter, QRectF(0, 0, 32, 32), symbol, Qt::black);
    }
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    return inked;
}

// A stand-in tile with a fixed natural size.
class Tile : public QWidget {
public:
    explicit Tile(int height, QWidget *parent) : QWidget(parent), m_height(height) {}
    QSize sizeHint() const override { return {60, m_height}; }
    QSize minimumSizeHint() const override { return {60, m_height}; }

private:
    int m_height;
};

// Every thread of Qt's global pool busy until the scope ends. Painting that
// hands a fill to the pool waits for it meanwhile: a watchdog frees the pool
// after five seconds and says so, rather than let such a test hang.
class BusyGlobalPool {
public:
    BusyGlobalPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        std::atomic<int> started{0};
        for (int i = 0; i < m_threads; ++i)
            pool->start([this, &started] {
                ++started;
                m_release.acquire();
            });
        while (started < m_threads)
            std::this_thread::yield();
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(5), [this] { return m_finished; })) {
                m_freedByWatchdog = true;
                m_release.release(m_threads);
            }
        });
    }
    ~BusyGlobalPool()
    {
        finish();
        QThreadPool::globalInstance()->waitForDone();
    }
    // Frees the pool; true if the watchdog had to (something waited for the pool).
    bool finish()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_finished) {
                m_finished = true;
                m_done.notify_all();
            }
        }
        if (m_watchdog.joinable()) {
            m_watchdog.join();
            if (!m_freedByWatchdog)
                m_release.release(m_threads);
        }
        return m_freedByWatchdog;
    }

private:
    int m_threads = 0;
    QSemaphore m_release;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_freedByWatchdog = false;
    std::thread m_watchdog;
};

QImage canvas(QSize size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(40, 44, 52));
    return image;
}

} // namespace

class TestSharedControls : public QObject {
    Q_OBJECT

private slots:
    void coloursFollowThePalette_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void coloursFollowThePalette()
    {
        QFETCH(bool, dark);
        PaletteScope scope(dark ? test::darkPalette() : QApplication::style()->standardPalette());
        const QPalette palette = QApplication::palette();
        QCOMPARE(AppStyle::isDark(), dark);
        QCOMPARE(AppStyle::primary(), palette.color(QPalette::WindowText));
        QCOMPARE(AppStyle::accent(), palette.color(QPalette::Highlight));
        // Secondary text lies between the text and the window, nearer the text.
        const auto lightness = [](const QColor &c) { return c.lightnessF(); };
        const double text = lightness(palette.color(QPalette::WindowText));
        const double window = lightness(palette.color(QPalette::Window));
        const double secondary = lightness(AppStyle::secondary());
        QVERIFY(std::abs(secondary - text) < std::abs(secondary - window));
        QVERIFY(std::abs(secondary - text) > 0.1);
        // Opacity scales the colour, not the choice of it.
        QVERIFY(std::abs(AppStyle::gray(0.25).alphaF() - 0.25f) < 0.002f);
        QCOMPARE(AppStyle::gray(0.25).rgb(), AppStyle::gray().rgb());
        // Status colours brighten on a dark window.
        QCOMPARE(AppStyle::red().lightnessF() > 0.6, dark);
    }

    // A colour brought to a contrast moves only as far as it must, away from
    // the background, and a prominent button's fill carries white text.
    void contrastIsReachedWithTheLeastChange_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("against");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("changes");
        QTest::newRow("qt6ct darker highlight on its window: lightened")
            << QColor(0x12, 0x60, 0x8a) << QColor(0x22, 0x20, 0x20) << 4.5 << true;
        QTest::newRow("dark-palette salmon under white text: deepened")
            << QColor(255, 118, 110) << QColor(Qt::white) << 4.5 << true;
        QTest::newRow("black on white already reads") << QColor(Qt::black) << QColor(Qt::white) << 4.5 << false;
        QTest::newRow("mid grey on a dark window, icon ratio")
            << QColor(0x5f, 0x63, 0x68) << QColor(0x22, 0x20, 0x20) << 3.0 << true;
        QTest::newRow("on mid grey: either way reaches 4.5")
            << QColor(0x76, 0x76, 0x76) << QColor(0x77, 0x77, 0x77) << 4.5 << true;
    }

    void contrastIsReachedWithTheLeastChange()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, against);
        QFETCH(double, ratio);
        QFETCH(bool, changes);
        const QColor out = AppStyle::withContrast(color, against, ratio);
        QVERIFY2(AppStyle::contrastRatio(out, against) >= ratio,
                 qPrintable(QString::number(AppStyle::contrastRatio(out, against))));
        QCOMPARE(out != color, changes);
        // No further than needed: a step back toward the start falls short.
        if (changes)
            QVERIFY(AppStyle::contrastRatio(AppStyle::mix(out, color, 0.05), against) < ratio);
    }

    void everySymbolAScreenNamesIsDrawn_data()
    {
        QTest::addColumn<QString>("symbol");
        for (const char *name :
             {"wand.and.stars", "square.grid.2x2", "square.and.arrow.down", "doc.on.doc", "chevron.down.square",
              "chevron.up.square.fill", "plus", "minus", "arrow.clockwise", "rectangle.dashed", "person.crop.square",
              "rectangle.on.rectangle", "doc.text.magnifyingglass", "lightbulb", "xmark.circle", "slider.horizontal.3",
              "chevron.down", "chevron.up", "sidebar.right", "display", "person.3", "square.grid.3x3"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everySymbolAScreenNamesIsDrawn()
    {
        QFETCH(QString, symbol);
        QVERIFY2(inkedPixels(symbol) > 20, qPrintable(symbol));
        // An unknown name draws nothing, so a misspelt symbol shows as a gap.
        QCOMPARE(inkedPixels(symbol + QStringLiteral(".unknown")), 0);
    }

    // The cards' outlines and the tiles' bodies are drawn in bands: the same
    // pixels as one QPainter call, and none of it waits for Qt's thread pool.
    void roundedShapesPaintOnTheCallingThreadAlone_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("inset");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("penWidth");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("card outline") << false << QSize(1000, 700) << 0.5 << 10.0 << 1.0 << 1.0;
        QTest::newRow("tile body") << true << QSize(400, 96) << 0.5 << 8.0 << 0.0 << 1.0;
        QTest::newRow("hero tile outline") << false << QSize(400, 96) << 1.0 << 8.0 << 2.0 << 1.0;
        QTest::newRow("tall body") << true << QSize(300, 900) << 0.5 << 10.0 << 0.0 << 1.0;
        QTest::newRow("short wide outline") << false << QSize(1000, 40) << 0.5 << 10.0 << 1.0 << 1.0;
        QTest::newRow("high density outline") << false << QSize(800, 500) << 0.5 << 10.0 << 1.0 << 2.0;
        QTest::newRow("high density body") << true << QSize(800, 500) << 0.5 << 10.0 << 0.0 << 2.0;
    }

    void roundedShapesPaintOnTheCallingThreadAlone()
    {
        QFETCH(bool, filled);
        QFETCH(QSize, size);
        QFETCH(qreal, inset);
        QFETCH(qreal, radius);
        QFETCH(qreal, penWidth);
        QFETCH(qreal, ratio);
        const QRectF shape = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(inset, inset, -inset, -inset);
        const QColor colour(200, 200, 200, 64);

        QImage single = canvas(size, ratio);
        {
            QPainter painter(&single);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(shape, radius, radius);
            if (filled) {
                painter.fillPath(path, colour);
            } else {
                painter.setPen(QPen(colour, penWidth));
                painter.drawPath(path);
            }
        }

        QImage banded = canvas(size, ratio);
        BusyGlobalPool busy;
        {
            QPainter painter(&banded);
            painter.setRenderHint(QPainter::Antialiasing);
            if (filled)
                BandedShape::fill(painter, shape, radius, colour);
            else
                BandedShape::stroke(painter, shape, radius, QPen(colour, penWidth));
        }
        QVERIFY2(!busy.finish(), "the painting waited for Qt's thread pool");
        QCOMPARE(banded, single);
    }

    void cardChromePaintsWhileQtsThreadPoolIsBusy()
    {
        CardChrome card(new QWidget);
        card.resize(1000, 700);
        QImage image = canvas(card.size(), 1.0);
        BusyGlobalPool busy;
        card.render(&image);
        QVERIFY2(!busy.finish(), "the card's outline waited for Qt's thread pool");
    }

    void gridFitsItsColumnsToTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        // Columns of 150 to 220 with 10 between them.
        QTest::newRow("narrower than a column: one, as wide as there is") << 120 << 1 << 120;
        QTest::newRow("one column") << 300 << 1 << 220;
        QTest::newRow("just two") << 310 << 2 << 150;
        QTest::newRow("two at their widest, at the leading edge") << 460 << 2 << 220;
        QTest::newRow("three") << 480 << 3 << 153;
        QTest::newRow("wide: four") << 700 << 4 << 167;
    }

    void gridFitsItsColumnsToTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, columnWidth);
        QWidget host;
        auto *grid = new AdaptiveGridLayout(150, 220, &host);
        grid->setContentsMargins(0, 0, 0, 0);
        std::vector<Tile *> tiles;
        for (int i = 0; i < 7; ++i) {
            tiles.push_back(new Tile(80, &host));
            grid->addWidget(tiles.back());
        }
        QCOMPARE(grid->columnCount(width), columns);
        const int rows = (7 + columns - 1) / columns;
        QCOMPARE(grid->heightForWidth(width), rows * 80 + (rows - 1) * 10);
        grid->setGeometry(QRect(0, 0, width, grid->heightForWidth(width)));
        QCOMPARE(tiles[0]->geometry(), QRect(0, 0, columnWidth, 80));
        // Reading order, left to right, then the next row at the leading edge.
        if (columns > 1)
            QCOMPARE(tiles[1]->x(), columnWidth + 10);
        QCOMPARE(tiles[std::size_t(columns) % 7]->pos(), columns < 7 ? QPoint(0, 90) : QPoint(0, 0));
        // It never holds on to more width than one tile needs.
        QCOMPARE(grid->minimumSize().width(), 60);
    }
};

QTEST_MAIN(TestSharedControls)
#include "test_shared_controls.moc"
