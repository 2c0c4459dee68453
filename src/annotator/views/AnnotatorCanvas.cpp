#include "annotator/views/AnnotatorCanvas.h"

#include "annotator/CanvasFit.h"
#include "annotator/VisualizerViewModel.h"
#include "widgets/style/AppStyle.h"

#include <QPainter>

namespace quorvel {

AnnotatorCanvas::AnnotatorCanvas(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("annotatorCanvas"));
    setMinimumHeight(420);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(&m_model, &VisualizerViewModel::changed, this, qOverload<>(&QWidget::update));
}

AnnotatorCanvas::Content AnnotatorCanvas::content() const
{
    const VisualizerState &state = m_model.state();
    if (!state.manifest)
        return Content::placeholderCentred;
    if (state.activeLayer == EditLayer::board && state.boardImage)
        return Content::board;
    if (state.playerImage && m_model.selectedPlayer())
        return Content::player;
    return Content::placeholderTopLeft;
}

const QImage *AnnotatorCanvas::shownImage() const
{
    switch (content()) {
    case Content::board: return &*m_model.state().boardImage;
    case Content::player: return &*m_model.state().playerImage;
    default: return nullptr;
    }
}

QRectF AnnotatorCanvas::imageFrame() const
{
    const QImage *image = shownImage();
    if (!image)
        return QRectF();
    return CanvasFit::imageFrame(image->size(), size());
}

void AnnotatorCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppStyle::gray(0.06));
    const Content shown = content();
    if (shown == Content::placeholderCentred || shown == Content::placeholderTopLeft) {
        painter.setPen(AppStyle::secondary());
        painter.drawText(rect().adjusted(8, 8, -8, -8),
                         shown == Content::placeholderCentred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop,
                         tr("Select dataset folder and manifest"));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageFrame(), *shownImage());
}

} // namespace quorvel
