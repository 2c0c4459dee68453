/*
 * Shows one picture from the view model with its boxes on top, painted as outlines or handed to
 * four child overlays that cover the picture's frame. The model owns the state: its changed signal
 * and every resize lead to refresh, which works out the content and frame again, fills or hides
 * each overlay and schedules a repaint. Overlays reach the boxes through callbacks into the model,
 * so the canvas keeps no copy of them apart from the items it hands over. Keys enter through one
 * capture view and go on to the visible overlays or to manifest stepping.
 */
#include "annotator/views/AnnotatorCanvas.h"

#include "annotator/CanvasFit.h"
#include "widgets/regions/KeyCaptureView.h"
#include "widgets/regions/ROIOverlay.h"
#include "widgets/regions/ROIOverlayGeometry.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/InspectorStyle.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

using Kind = VisualizerViewModel::OverlayKind;

// The constructor stores the overlay for entry i in slot i, while overlay() and refreshOverlay()
// use the enum value as the slot, so this order must match the values of the enum.
constexpr Kind kKinds[] = {Kind::tokens, Kind::cards, Kind::board, Kind::pot};

// minSize is a share of the picture, like the boxes, while handleSize and hitSlop are in widget
// points: on a frame 1000 points wide a minimum of 0.02 comes to 20 points.
ROIOverlay::Parameters parametersFor(Kind kind)
{
    ROIOverlay::Parameters p;
    p.snapThreshold = 0.006;
    p.moveScale = 1;
    p.resizeScale = 1;
    switch (kind) {
    case Kind::tokens:
        p.minSize = QSizeF(0.02, 0.02);
        p.handleSize = 12;
        p.hitSlop = 10;
        break;
    case Kind::cards:
    case Kind::board:
        p.minSize = QSizeF(0.06, 0.1);
        p.handleSize = 16;
        p.hitSlop = 14;
        break;
    case Kind::pot:
        p.minSize = QSizeF(0.04, 0.06);
        p.handleSize = 14;
        p.hitSlop = 12;
        break;
    }
    return p;
}

QString objectNameFor(Kind kind)
{
    switch (kind) {
    case Kind::tokens: return QStringLiteral("tokenOverlay");
    case Kind::cards: return QStringLiteral("cardOverlay");
    case Kind::board: return QStringLiteral("boardOverlay");
    case Kind::pot: return QStringLiteral("potOverlay");
    }
    return QString();
}

// One read-only labelled box: fill and outline in its colour, the chip above.
void paintBox(QPainter &painter, const QRectF &box, const QColor &color, double fillOpacity, double lineWidth,
              const QString &chip, const QColor &material)
{
    QColor fill = color;
    fill.setAlphaF(float(fillOpacity));
    painter.fillRect(box, fill);
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);

    const QFontMetricsF metrics(painter.font());
    const QSizeF size(metrics.horizontalAdvance(chip) + 4, metrics.height() + 4);
    // The chip's centre is fixed 12 right of and 10 below the box's top left corner, so longer
    // text grows both ways. For a box at (100, 50), a chip of 30 by 18 spans 97 to 127 across and
    // 51 to 69 down.
    const QRectF chipRect(QPointF(box.left() + 12 - size.width() / 2, box.top() + 10 - size.height() / 2), size);
    QPainterPath path;
    path.addRoundedRect(chipRect, 3, 3);
    painter.fillPath(path, material);
    painter.setPen(AppStyle::primary());
    painter.drawText(chipRect, Qt::AlignCenter, chip);
}

// Maps a box in fractions of the picture to canvas points. With a frame starting at 40 and 800
// wide, x 0.25 and width 0.5 give a left edge of 240 and a width of 400.
QRectF pointsOf(const Rect &rect, const QRectF &frame)
{
    return QRectF(frame.left() + rect.x * frame.width(), frame.top() + rect.y * frame.height(),
                  rect.width * frame.width(), rect.height * frame.height());
}

} // namespace

// The model is held by reference and must outlive the canvas. The key view and the overlays are
// children, so Qt deletes them with it.
AnnotatorCanvas::AnnotatorCanvas(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("annotatorCanvas"));
    setMinimumHeight(420);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    m_keys = new KeyCaptureView(this);
    m_keys->setObjectName(QStringLiteral("annotatorKeyCapture"));
    m_keys->setOnKey([this](const KeyEvent &key) { handleKey(key); });

    for (std::size_t i = 0; i < 4; ++i) {
        const Kind kind = kKinds[i];
        auto *overlay = new ROIOverlay(parametersFor(kind), ROIOverlay::KeyboardSource::canvas, this);
        overlay->setObjectName(objectNameFor(kind));
        overlay->setOnNudgeSelected([this, kind](double dx, double dy, bool option) {
            m_model.nudgeSelectedBox(kind, [=](const Rect &rect) {
                return ROIOverlayGeometry::nudged(rect, dx, dy, option, QSizeF(0.02, 0.02));
            });
        });
        // refreshOverlay casts the overlay's effect to this type without a check, so another kind
        // of effect must not be set here.
        overlay->setGraphicsEffect(new QGraphicsOpacityEffect(overlay));
        // A click on a box gives the canvas the keyboard.
        overlay->installEventFilter(this);
        overlay->hide();
        m_overlays[i] = overlay;
    }
    connect(&m_model, &VisualizerViewModel::changed, this, &AnnotatorCanvas::refresh);
    // The signal reports later changes only, so the first state is applied by hand. It comes last
    // because refresh touches all four overlay slots.
    refresh();
}

ROIOverlay *AnnotatorCanvas::overlay(OverlayKind kind) const
{
    return m_overlays[std::size_t(kind)];
}

QColor AnnotatorCanvas::color(VisualizerViewModel::BoxColor color)
{
    switch (color) {
    case VisualizerViewModel::BoxColor::green: return InspectorStyle::green();
    case VisualizerViewModel::BoxColor::blue: return AppStyle::blue();
    case VisualizerViewModel::BoxColor::red: return AppStyle::red();
    case VisualizerViewModel::BoxColor::fadedBlue: return AppStyle::blue(0.9);
    case VisualizerViewModel::BoxColor::orange: return AppStyle::orange();
    case VisualizerViewModel::BoxColor::purple: return AppStyle::purple();
    }
    return AppStyle::blue();
}

// The order of the tests matters: the board layer without a board picture falls through to the
// player's picture if there is one. A result of board or player also promises that the manifest
// and that picture exist, which shownImage and the paint methods rely on.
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

// Points into the model's state, so the result must not be kept across a change of that state.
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

// The fitted frame depends on the canvas size, so the overlays have to be placed again after each
// resize.
void AnnotatorCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_keys->setGeometry(rect());
    refresh();
}

void AnnotatorCanvas::refresh()
{
    const Content shown = content();
    const bool editing = m_model.state().editMode;
    // Child widgets need whole pixels, so the overlays get a rounded frame while paintEvent draws
    // the picture in the exact one; their edges can differ by a fraction of a pixel.
    const QRect frame = imageFrame().toRect();
    // Each shown overlay raises itself, so the order of these calls is the stacking order, with
    // the pot ending above the board cards.
    refreshOverlay(Kind::tokens, editing && shown == Content::player, frame);
    refreshOverlay(Kind::cards, editing && shown == Content::player, frame);
    refreshOverlay(Kind::board, editing && shown == Content::board, frame);
    refreshOverlay(Kind::pot, editing && shown == Content::board, frame);
    update();
}

void AnnotatorCanvas::refreshOverlay(Kind kind, bool shown, const QRect &frame)
{
    ROIOverlay *overlay = m_overlays[std::size_t(kind)];
    if (!shown) {
        overlay->hide();
        // Dropping the items also drops their callbacks, which hold the player position and box
        // index of an earlier refresh.
        overlay->setItems({});
        return;
    }
    // Captured by value in the callbacks below, so they keep addressing this player until the next
    // refresh rebuilds them. Without a selected player it is 0.
    const std::size_t player = m_model.selectedPlayerPosition().value_or(0);
    std::vector<ROIItem> items;
    for (const VisualizerViewModel::OverlayItem &item : m_model.overlayItems(kind)) {
        ROIItem roi;
        roi.id = item.id;
        roi.label = item.label;
        roi.color = color(item.color);
        roi.isSelected = item.isSelected;
        roi.containerRect = Rect{0, 0, 1, 1};
        const int index = item.index;
        roi.readRect = [this, kind, player, index] { return m_model.boxRect(kind, player, index); };
        roi.writeRect = [this, kind, player, index](const Rect &rect) { m_model.setBoxRect(kind, player, index, rect); };
        roi.onSelect = [this, kind, index] {
            switch (kind) {
            case Kind::tokens: m_model.selectToken(index); break;
            case Kind::cards: m_model.selectPlayerCardBox(index); break;
            case Kind::board: m_model.selectBoardCard(index); break;
            case Kind::pot: m_model.selectPot(); break;
            }
        };
        items.push_back(std::move(roi));
    }
    overlay->setItems(std::move(items));
    overlay->setGeometry(frame);
    const bool input = m_model.overlayTakesInput(kind);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !input);
    auto *effect = static_cast<QGraphicsOpacityEffect *>(overlay->graphicsEffect());
    effect->setOpacity(m_model.overlayOpacity(kind));
    // At full opacity the effect would change nothing, so it is switched off to spare the detour
    // through an offscreen pixmap.
    effect->setEnabled(effect->opacity() < 1.0);
    if (kind == Kind::pot) {
        // The pot lies over the board cards and both take the pointer: outside
        // the pot's own box (with its handles and chip) clicks reach the cards.
        QRegion mask;
        if (const std::optional<Rect> pot = m_model.boxRect(kind, 0, 0); pot && input) {
            const QRectF body = ROIOverlayGeometry::pointRect(*pot, frame.size());
            // Half a handle, the slop and 4 spare points: for the pot 14 / 2 + 12 + 4 = 23. The
            // left side gets 24 more for the chip, so a box from 200 to 300 is masked from 153 to
            // 323. A mask clips painting as well as clicks, so whatever the overlay draws must fit
            // inside.
            const double margin = overlay->parameters().handleSize / 2 + overlay->parameters().hitSlop + 4;
            mask = QRegion(body.adjusted(-margin - 24, -margin, margin, margin).toAlignedRect());
        }
        // Without a pot box or without input there is nothing to cut out, and a mask left by an
        // earlier refresh has to go.
        if (mask.isEmpty())
            overlay->clearMask();
        else
            overlay->setMask(mask);
    }
    overlay->show();
    overlay->raise();
}

// isVisible is also false while the canvas itself is hidden, and then the list is empty.
std::vector<ROIOverlay *> AnnotatorCanvas::activeOverlays() const
{
    std::vector<ROIOverlay *> shown;
    for (ROIOverlay *overlay : m_overlays) {
        if (overlay->isVisible())
            shown.push_back(overlay);
    }
    return shown;
}

void AnnotatorCanvas::handleKey(const KeyEvent &key)
{
    if (m_model.hasSelection()) {
        // The selected box takes every arrow, Alt+Up/Down included: those
        // resize it and never leave the manifest with its edits.
        ROIOverlay::dispatchKey(activeOverlays(), key);
        return;
    }
    // Up goes one manifest back and down one forward; without a selection other keys do nothing.
    if (key.option && (key.code == KeyEvent::Code::up || key.code == KeyEvent::Code::down))
        m_model.stepManifest(key.code == KeyEvent::Code::up ? -1 : 1);
}

bool AnnotatorCanvas::eventFilter(QObject *watched, QEvent *event)
{
    // The press is only observed: the base filter returns false, so the overlay still receives it
    // and can select or drag.
    if (event->type() == QEvent::MouseButtonPress)
        m_keys->takeFocusUnlessTyping();
    return QWidget::eventFilter(watched, event);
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
    const QRectF frame = imageFrame();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip ends with restore, so a chip that hangs over the picture's edge is not cut off
    // there when the boxes are painted.
    painter.setClipRect(frame);
    painter.drawImage(frame, *shownImage());
    painter.restore();
    // In edit mode the overlays show the boxes, and painting them here too would double them.
    if (m_model.state().editMode)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(AppStyle::caption2());
    if (shown == Content::player)
        paintReadOnlyPlayer(painter, frame);
    else
        paintReadOnlyBoard(painter, frame);
}

void AnnotatorCanvas::paintReadOnlyPlayer(QPainter &painter, const QRectF &frame) const
{
    const DatasetManifest::Player *player = m_model.selectedPlayer();
    if (!player)
        return;
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.8f);
    const std::vector<Rect> &cards = player->hypothesis.cardsRects;
    for (std::size_t i = 0; i < cards.size(); ++i)
        paintBox(painter, pointsOf(cards[i], frame), AppStyle::orange(), 0.12, 2, QStringLiteral("C%1").arg(i + 1),
                 material);
    for (std::size_t i = 0; i < player->tokens.size(); ++i)
        paintBox(painter, pointsOf(player->tokens[i].box, frame), AppStyle::blue(), 0.08, 1,
                 QStringLiteral("T%1").arg(i + 1), material);
    using Field = VisualizerViewModel::TokenField;
    // Drawn after the token boxes, so these outlines lie over the blue ones of the same tokens. A
    // field without a rectangle is skipped.
    for (const auto &[field, colour] : {std::pair{Field::name, InspectorStyle::green()},
                                        std::pair{Field::stack, AppStyle::blue()}, std::pair{Field::bet, AppStyle::red()}}) {
        if (const std::optional<Rect> rect = VisualizerViewModel::tokenRect(*player, field)) {
            painter.setPen(QPen(colour, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(pointsOf(*rect, frame));
        }
    }
}

void AnnotatorCanvas::paintReadOnlyBoard(QPainter &painter, const QRectF &frame) const
{
    // Dereferenced without a test: paintEvent calls this only for board content, which requires a
    // manifest.
    const DatasetManifest::Table &table = m_model.state().manifest->table;
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.8f);
    if (table.boardCardsRects) {
        for (std::size_t i = 0; i < table.boardCardsRects->size(); ++i)
            paintBox(painter, pointsOf((*table.boardCardsRects)[i], frame), AppStyle::purple(), 0.15, 2,
                     QStringLiteral("B%1").arg(i + 1), material);
    }
    // Painted last to lie over the board cards, as its overlay does in edit mode.
    if (table.potRect)
        paintBox(painter, pointsOf(*table.potRect, frame), AppStyle::red(), 0.12, 2, QStringLiteral("Pot"), material);
}

} // namespace quorvel
