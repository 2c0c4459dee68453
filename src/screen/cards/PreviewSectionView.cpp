/*
 * Builds the preview card and keeps its two heights in step: the preview height drives the slider
 * and label, while the base height times the live pinch scale sets how tall the picture area is
 * drawn. A slider move or finished pinch ends in userSetPreviewHeight, which makes both heights
 * equal, redraws and emits heightCommitted. setHeights takes the same values from the owner
 * without reporting anything. Expanding and deselecting are only requested by signal, and the card
 * changes when the owner calls setExpanded or setEditingTitle.
 */
#include "screen/cards/PreviewSectionView.h"

#include "screen/cards/PreviewHeight.h"
#include "screen/cards/PreviewImageArea.h"
#include "widgets/controls/SectionCardHeader.h"
#include "widgets/style/AppStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// The editing banner's tinted, rounded plate.
class BannerPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Paints just the background; the title and button are child widgets and are drawn on top
        // of it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, AppStyle::accent(0.1));
    }
};

} // namespace

PreviewSectionView::PreviewSectionView(QWidget *parent) : QWidget(parent)
{
    using namespace AppStyle;
    const SectionCardHeader::SectionLayout section =
        SectionCardHeader::createSectionLayout(this, QStringLiteral("display"), QStringLiteral("Preview"),
                                               QStringLiteral("previewHeader"));
    auto *layout = section.column;
    auto *headerRow = section.headerRow;
    m_header = section.header;
    auto *heightRow = new QHBoxLayout;
    heightRow->setSpacing(8);
    heightRow->addWidget(plainLabel(QStringLiteral("Height"), caption(), QColor(), this));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("previewHeightSlider"));
    // In steps of 10: the slider counts tens.
    m_slider->setRange(int(PreviewHeight::kMinimum / PreviewHeight::kStep),
                       int(PreviewHeight::kMaximum / PreviewHeight::kStep));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // 180 wide where the card has room, narrower in a narrow column rather than
    // pushing the row past the card's edge.
    m_slider->setMinimumWidth(60);
    m_slider->setMaximumWidth(180);
    heightRow->addWidget(m_slider, 1);
    m_heightLabel = plainLabel(QString(), monospacedDigits(caption()), QColor(), this);
    m_heightLabel->setObjectName(QStringLiteral("previewHeightLabel"));
    // Room for four digits plus 4 px, measured in the label's own font, so the slider beside it
    // does not change width when the number gains or loses a digit.
    m_heightLabel->setFixedWidth(m_heightLabel->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 4);
    m_heightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    heightRow->addWidget(m_heightLabel);
    headerRow->addLayout(heightRow);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("previewBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(8);
    m_banner = new BannerPlate(m_body);
    m_banner->setObjectName(QStringLiteral("editingBanner"));
    auto *banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(8, 8, 8, 8);
    banner->setSpacing(12);
    QFont bannerFont = caption();
    bannerFont.setWeight(QFont::DemiBold);
    m_bannerTitle = plainLabel(QString(), bannerFont, QColor(), m_banner);
    m_bannerTitle->setObjectName(QStringLiteral("editingTitle"));
    m_deselect = new QPushButton(QStringLiteral("Deselect"), m_banner);
    m_deselect->setObjectName(QStringLiteral("deselectButton"));
    m_deselect->setFont(caption());
    banner->addWidget(m_bannerTitle);
    banner->addStretch(1);
    banner->addWidget(m_deselect);
    m_banner->hide();
    body->addWidget(m_banner);
    m_area = new PreviewImageArea(m_body);
    body->addWidget(m_area);
    layout->addWidget(m_body);

    // The window context lets Escape work wherever the focus is in this window. It starts
    // disabled, like the hidden banner, and setEditingTitle switches both together.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WindowShortcut);
    m_escape->setEnabled(false);

    // A click asks for the opposite state and changes nothing here; m_expanded moves only when
    // setExpanded is called.
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit expandedChangeRequested(!m_expanded); });
    // Turns the slider's count back into a height: position 42 with a step of 10 asks for 420.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int tens) { userSetPreviewHeight(tens * PreviewHeight::kStep); });
    connect(m_deselect, &QPushButton::clicked, this, &PreviewSectionView::deselectRequested);
    connect(m_escape, &QShortcut::activated, this, &PreviewSectionView::deselectRequested);
    connect(m_area, &PreviewImageArea::pinchChanged, this, &PreviewSectionView::pinchChanged);
    connect(m_area, &PreviewImageArea::pinchEnded, this, &PreviewSectionView::pinchEnded);
    // Brings slider, label and area to the starting height of 420. The slider is already connected
    // by now, but setHeights blocks its signal, so building the card commits no height.
    setHeights(m_previewHeight, m_previewBaseHeight);
}

void PreviewSectionView::setExpanded(bool expanded)
{
    // Hides the banner and picture together through their shared parent and leaves the header, so
    // the card can be opened again. Emits nothing.
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    m_body->setVisible(expanded);
}

void PreviewSectionView::setImage(const QImage &image)
{
    m_area->setImage(image);
}

// Keeps the given values unrounded: 424 puts the slider at 42 but stays 424 in m_previewHeight. A
// pinch scale in progress is left alone and still applies to the new base.
void PreviewSectionView::setHeights(double previewHeight, double previewBaseHeight)
{
    m_previewHeight = previewHeight;
    m_previewBaseHeight = previewBaseHeight;
    // Without the block, the rounded slider position would come back through userSetPreviewHeight,
    // overwrite both heights and be reported as a user's change.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(PreviewHeight::drawn(previewHeight) / PreviewHeight::kStep)));
    showHeightLabel();
    applyDrawnHeight();
}

double PreviewSectionView::drawnHeight() const
{
    return PreviewHeight::drawn(m_previewBaseHeight, m_pinchScale);
}

void PreviewSectionView::setEditingTitle(const std::optional<QString> &title)
{
    // An empty optional hides the banner and clears its text; a title that is present but empty
    // still shows the banner.
    m_bannerTitle->setText(title.value_or(QString()));
    m_banner->setVisible(title.has_value());
    // Escape belongs to the banner: without a region being edited it does nothing here.
    m_escape->setEnabled(title.has_value());
}

QWidget *PreviewSectionView::overlayHost() const
{
    return m_area->overlayHost();
}

void PreviewSectionView::userSetPreviewHeight(double height)
{
    // An unchanged height ends here, so it is neither redrawn nor committed again. pinchEnded has
    // to get past this check on purpose.
    if (height == m_previewHeight)
        return;
    // The height-change reaction: the area follows at once and the height is kept.
    m_previewHeight = height;
    m_previewBaseHeight = height;
    {
        // Needed when the height did not come from the slider: 424 moves it to 42, which unblocked
        // would re-enter this method with 420 and commit that first.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(std::lround(PreviewHeight::drawn(height) / PreviewHeight::kStep)));
    }
    showHeightLabel();
    applyDrawnHeight();
    emit heightCommitted(height);
}

void PreviewSectionView::pinchChanged(double magnification)
{
    // The magnification is the total since the pinch began, so it replaces the scale rather than
    // multiplying it: 1.1 and then 1.2 on a base of 400 gives 480, not 528. Slider, label and
    // stored heights wait for the end of the pinch.
    m_pinchScale = magnification;
    applyDrawnHeight();
}

void PreviewSectionView::pinchEnded(double magnification)
{
    // The base has not moved during the pinch, so the final magnification is applied once to the
    // height it started from.
    const double h = PreviewHeight::afterPinch(m_previewBaseHeight, magnification);
    // The magnification is now part of h; a scale left in place would be counted again at the next
    // redraw.
    m_pinchScale = 1.0;
    m_previewBaseHeight = h;
    emit heightCommitted(h);
    // Setting the height runs the height-change reaction too, which commits it again.
    m_previewHeight = -1;
    // The -1 matches no real height, so this call runs in full even if the pinch ended at the old
    // height. Listeners therefore get heightCommitted twice with the same value.
    userSetPreviewHeight(h);
}

void PreviewSectionView::applyDrawnHeight()
{
    // A fixed height keeps the layout from stretching or squeezing the area; the width stays free.
    m_area->setFixedHeight(int(std::lround(drawnHeight())));
}

void PreviewSectionView::showHeightLabel()
{
    m_heightLabel->setText(QString::number(PreviewHeight::label(m_previewHeight)));
}

} // namespace quorvel
