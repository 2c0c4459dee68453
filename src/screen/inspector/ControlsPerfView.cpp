/*
 * Shows two captioned figures side by side, of which the CPU one can change after construction. A
 * load arrives as a fraction, is turned into text by a static formatter and put straight into a
 * label; no number is stored, so the label text is the state that the getters read back.
 */
#include "screen/inspector/ControlsPerfView.h"

#include "common/Numbers.h"
#include "widgets/style/AppStyle.h"
#include "widgets/controls/Plate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// A title over a value on a light rounded tile.
class MetricTile : public Plate {
public:
    // The value label is created by the caller without a parent. The tile becomes its parent here
    // and so deletes it, while the caller keeps a plain pointer for later updates.
    MetricTile(const QString &title, QLabel *value, QWidget *parent) : Plate(parent, 8, 0.08, 0.15)
    {
        setMinimumHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(6);
        // Equal stretches above and below keep caption and value together in the vertical middle
        // when the tile grows past its minimum height.
        layout->addStretch(1);
        auto *caption = AppStyle::plainLabel(title, AppStyle::caption(), AppStyle::secondary(), this);
        caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(caption);
        value->setParent(this);
        value->setFont(AppStyle::monospacedDigits(AppStyle::title3()));
        value->setAlignment(Qt::AlignCenter);
        layout->addWidget(value);
        layout->addStretch(1);
    }
};

} // namespace

QString ControlsPerfView::cpuText(double cpuUsage)
{
    // NaN and infinities give a dash, the same text the GPU tile shows.
    if (!std::isfinite(cpuUsage))
        return QStringLiteral("—");
    // There is no clamping: 1.2 would read "120%".
    return Numbers::formatFixed(cpuUsage * 100, 0) + QLatin1Char('%');
}

ControlsPerfView::ControlsPerfView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("perfControls"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(AppStyle::plainLabel(QStringLiteral("Performance"), AppStyle::headline(), QColor(), this));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    m_cpu = new QLabel;
    m_cpu->setObjectName(QStringLiteral("cpuValue"));
    m_cpu->setTextFormat(Qt::PlainText);
    m_gpu = new QLabel(QStringLiteral("—"));
    m_gpu->setObjectName(QStringLiteral("gpuValue"));
    m_gpu->setTextFormat(Qt::PlainText);
    auto *cpuTile = new MetricTile(QStringLiteral("CPU"), m_cpu, this);
    cpuTile->setObjectName(QStringLiteral("cpuTile"));
    auto *gpuTile = new MetricTile(QStringLiteral("GPU"), m_gpu, this);
    gpuTile->setObjectName(QStringLiteral("gpuTile"));
    tiles->addWidget(cpuTile, 1);
    tiles->addWidget(gpuTile, 1);
    layout->addLayout(tiles);
    // Gives the CPU label its first text, "0%", through the same path as later updates.
    setCpuUsage(0);
}

void ControlsPerfView::setCpuUsage(double cpuUsage)
{
    m_cpu->setText(cpuText(cpuUsage));
}

QString ControlsPerfView::shownCpuText() const { return m_cpu->text(); }
QString ControlsPerfView::shownGpuText() const { return m_gpu->text(); }

} // namespace quorvel
