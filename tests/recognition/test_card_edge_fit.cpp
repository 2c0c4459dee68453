#include "recognition/reading/CardEdgeFit.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace quorvel;

namespace {

// A seat's pair of cards as a table draws them: two faces on the felt, the
// right one over the left, each with its outline and a rank's stroke in its
// top left corner.
const QRect kLeftCard(40, 20, 50, 80);
const QRect kRightCard(70, 20, 60, 80);

QImage pairOnFelt()
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(QColor(30, 110, 50));
    QPainter painter(&image);
    for (const QRect &card : {kLeftCard, kRightCard}) {
        painter.fillRect(card, QColor(245, 245, 245));
        painter.setPen(QColor(120, 120, 120));
        painter.drawRect(card.adjusted(0, 0, -1, -1));
        painter.fillRect(QRect(card.left() + 4, card.top() + 4, 4, 16), Qt::black);
    }
    return image;
}

Rect normalised(const QRect &pixels, const QSize &size)
{
    return Rect{double(pixels.x()) / size.width(), double(pixels.y()) / size.height(),
                double(pixels.width()) / size.width(), double(pixels.height()) / size.height()};
}

} // namespace

class TestCardEdgeFit : public QObject {
    Q_OBJECT

private slots:
    void fitted_data()
    {
        QTest::addColumn<QRect>("box");      // the detector's, in pixels
        // The card's sides and top, found across two pixels' span, to two
        // pixels; the foot stays where the box has it.
        QTest::addColumn<QRect>("expected");
        // The left card shows a strip between its left side and the right card.
        QTest::newRow("strip's box starting inside the card") << QRect(46, 24, 26, 74) << QRect(40, 20, 30, 78);
        QTest::newRow("strip's box starting on the felt") << QRect(32, 24, 40, 74) << QRect(40, 20, 30, 78);
        QTest::newRow("strip's box on the rank's stroke") << QRect(45, 24, 25, 74) << QRect(40, 20, 30, 78);
        QTest::newRow("strip's box reaching over the card above")
            << QRect(41, 24, 40, 74) << QRect(40, 20, 30, 78);
        QTest::newRow("box starting on the card beneath") << QRect(62, 24, 68, 74) << QRect(70, 20, 60, 78);
        QTest::newRow("box short of the card's right side") << QRect(70, 24, 52, 74) << QRect(70, 20, 60, 78);
        QTest::newRow("box reaching onto the felt") << QRect(70, 24, 72, 74) << QRect(70, 20, 60, 78);
        QTest::newRow("box reaching above the card") << QRect(70, 12, 60, 86) << QRect(70, 20, 60, 78);
        QTest::newRow("felt without a card") << QRect(150, 40, 30, 60) << QRect(150, 40, 30, 60);
    }

    void fitted()
    {
        QFETCH(QRect, box);
        QFETCH(QRect, expected);
        const QImage image = pairOnFelt();
        const Rect fitted = CardEdgeFit::fitted(image, normalised(box, image.size()));
        const double left = fitted.minX() * image.width(), right = fitted.maxX() * image.width();
        const double top = fitted.minY() * image.height(), bottom = fitted.maxY() * image.height();
        QVERIFY2(std::abs(left - expected.left()) <= 2 && std::abs(right - (expected.right() + 1)) <= 2
                     && std::abs(top - expected.top()) <= 2 && std::abs(bottom - (expected.bottom() + 1)) <= 2,
                 qPrintable(QStringLiteral("fitted %1…%2 × %3…%4").arg(left).arg(right).arg(top).arg(bottom)));
    }

    void boxOffThePictureStays()
    {
        const QImage image = pairOnFelt();
        const Rect outside{1.2, 0.1, 0.2, 0.5};
        QCOMPARE(CardEdgeFit::fitted(image, outside), outside);
        QCOMPARE(CardEdgeFit::fitted(QImage(), Rect{0.2, 0.1, 0.2, 0.5}), (Rect{0.2, 0.1, 0.2, 0.5}));
    }
};

QTEST_GUILESS_MAIN(TestCardEdgeFit)
#include "test_card_edge_fit.moc"
