#include "screen/inspector/ControlsModelsView.h"

#include "common/Numbers.h"
#include "widgets/controls/AdvancedToggleButton.h"
#include "widgets/controls/ElidedLabel.h"
#include "widgets/style/SymbolGlyph.h"
#include "widgets/style/InspectorStyle.h"
#include "widgets/style/AppStyle.h"
#include "widgets/controls/StatusDot.h"
#include "widgets/controls/Divider.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int kMaxShownLabels = 8;
constexpr int kSliderWidth = 160;
constexpr int kSliderMinimumWidth = 90;
constexpr int kValueWidth = 40;
constexpr int kModelsPopoverWidth = 300;

QWidget *paddedDivider(int padding, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, padding, 0, padding);
    layout->addWidget(new Divider(Qt::Horizontal, box));
    return box;
}

int toSteps(double value) { return static_cast<int>(std::lround(value * 100)); }

} // namespace

const std::array<ControlsModelsView::Threshold, 8> &ControlsModelsView::thresholds()
{
    static const QString text = QStringLiteral("Text Zones Matching");
    static const QString ml = QStringLiteral("ML Thresholds");
    static const std::array<Threshold, 8> rows{{
        {QStringLiteral("textIoU"), QStringLiteral("IoU ≥"), text, 0.05, 0.6, 0.3,
         QStringLiteral("Minimum intersection (Intersection over Union) between the detector-predicted zone bounding "
                        "box and the OCR token. The higher the value, the stricter the matching.")},
        {QStringLiteral("textCenterMaxDist"), QStringLiteral("Center max dist ≤"), text, 0.02, 0.3, 0.12,
         QStringLiteral("Maximum allowed distance between the centers of the zone bounding box and the token (in "
                        "fractions of the ROI width/height). Used as a fallback criterion when IoU is below the "
                        "threshold.")},
        {QStringLiteral("detMinConfPlayer"), QStringLiteral("Player det ≥"), ml, 0, 0.95, 0.55,
         QStringLiteral("Confidence threshold for the Player Area detector when identifying cards (c1/c2). "
                        "Detections below this threshold are ignored.")},
        {QStringLiteral("detMinConfBoard"), QStringLiteral("Board det ≥"), ml, 0, 0.95, 0.6,
         QStringLiteral("Confidence threshold for the board card detector (board1…board5). Detections below the "
                        "threshold are discarded.")},
        {QStringLiteral("detMinConfPot"), QStringLiteral("Pot det ≥"), ml, 0, 0.95, 0.55,
         QStringLiteral("Confidence threshold for the “pot” bounding box on the board. The pot amount is read from "
                        "this area.")},
        {QStringLiteral("textZoneDetMinConf"), QStringLiteral("Text zones det ≥"), ml, 0, 0.95, 0.46,
         QStringLiteral("Confidence threshold for the name/stack/bet zone detector in the Player Area. These bounding "
                        "boxes are matched with OCR tokens (using IoU or center distance).")},
        {QStringLiteral("clsMinConf"), QStringLiteral("Classifier ≥"), ml, 0, 0.99, 0.6,
         QStringLiteral("Minimum confidence for the card classifier (Ah/Ks/…). If the confidence is below the "
                        "threshold, the label is cleared (the card is treated as unknown).")},
        {QStringLiteral("clsBackMinConf"), QStringLiteral("Back ≥"), ml, 0, 0.99, 0.5,
         QStringLiteral("Minimum confidence required for the “back” class (face-down card). Helps separate a true "
                        "back card from noise.")},
    }};
    return rows;
}

const QStringList &ControlsModelsView::slotTitles()
{
    static const QStringList titles{QStringLiteral("Player Areas Detector…"), QStringLiteral("Board Cards Detector…"),
                                    QStringLiteral("Card Classifier…"), QStringLiteral("Strategy (Tabular)…")};
    return titles;
}

const QStringList &ControlsModelsView::slotSymbols()
{
    static const QStringList symbols{QStringLiteral("person.crop.square"), QStringLiteral("rectangle.on.rectangle"),
                                     QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("lightbulb")};
    return symbols;
}

QString ControlsModelsView::labelsText(const QStringList &labels)
{
    if (labels.isEmpty())
        return {};
    return QStringLiteral("labels: ") + labels.mid(0, kMaxShownLabels).join(QStringLiteral(", "));
}

QString ControlsModelsView::validityText(ModelValidity validity)
{
    switch (validity) {
    case ModelValidity::valid:
        return QStringLiteral("Valid");
    case ModelValidity::partial:
        return QStringLiteral("Partial");
    case ModelValidity::invalid:
        return QStringLiteral("Invalid");
    case ModelValidity::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QColor ControlsModelsView::validityColor(ModelValidity validity)
{
    switch (validity) {
    case ModelValidity::valid:
        return InspectorStyle::green();
    case ModelValidity::partial:
        return InspectorStyle::yellow();
    case ModelValidity::invalid:
        return AppStyle::red();
    case ModelValidity::unknown:
        break;
    }
    return AppStyle::gray();
}

QString ControlsModelsView::valueText(double value)
{
    return Numbers::formatFixed(value, 2);
}

ControlsModelsView::ControlsModelsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("modelsControls"));
    m_advancedCollapsed = InspectorStyle::advancedCollapsed(kAdvancedCollapsedKey);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(AppStyle::plainLabel(QStringLiteral("Models"), AppStyle::headline(), QColor(), this));
    for (int i = 0; i < 4; ++i)
        layout->addWidget(buildSlotRow(i));

    m_advancedButton = AdvancedToggleButton::addCentredRow(layout, this, QStringLiteral("modelsAdvancedButton"));

    m_advanced = new QWidget(this);
    m_advanced->setObjectName(QStringLiteral("modelsAdvancedSection"));
    auto *advanced = new QVBoxLayout(m_advanced);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(6);
    QString group;
    QVBoxLayout *groupLayout = nullptr;
    for (int i = 0; i < int(thresholds().size()); ++i) {
        if (thresholds()[i].group != group) {
            group = thresholds()[i].group;
            advanced->addWidget(paddedDivider(6, m_advanced));
            groupLayout = new QVBoxLayout;
            groupLayout->setSpacing(6);
            groupLayout->addWidget(AppStyle::plainLabel(group, AppStyle::subheadline(), QColor(), m_advanced));
            advanced->addLayout(groupLayout);
        }
        groupLayout->addWidget(buildThresholdRow(i, m_advanced));
    }
    layout->addWidget(m_advanced);
    // One label column for all eight rows, so the sliders line up: each label
    // keeps its own width (its text at the leading edge) and a gap after it
    // makes up the difference to the widest.
    int labelWidth = 0;
    for (const ThresholdRow &row : m_thresholdRows)
        labelWidth = std::max(labelWidth, row.label->sizeHint().width());
    for (const ThresholdRow &row : m_thresholdRows)
        row.layout->insertSpacing(1, labelWidth - row.label->sizeHint().width());

    connect(m_advancedButton, &QAbstractButton::clicked, this, [this] {
        setAdvancedCollapsed(!m_advancedCollapsed);
        InspectorStyle::setAdvancedCollapsed(kAdvancedCollapsedKey, m_advancedCollapsed);
    });
    setAdvancedCollapsed(m_advancedCollapsed);
    for (int i = 0; i < 4; ++i)
        setSlot(i, Slot{});
}

QWidget *ControlsModelsView::buildSlotRow(int index)
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("modelSlot%1").arg(index));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    SlotRow &r = m_slotRows[index];
    r.pick = new QPushButton(SymbolGlyph::icon(slotSymbols()[index], palette().color(QPalette::ButtonText)),
                             slotTitles()[index], box);
    r.pick->setObjectName(QStringLiteral("modelPickButton%1").arg(index));
    r.fileName = new ElidedLabel(box);
    r.fileName->setObjectName(QStringLiteral("modelFileName%1").arg(index));
    r.fileName->setFont(AppStyle::caption());
    r.fileName->setTextColor(AppStyle::secondary());
    r.fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    r.dot = new StatusDot(10, box);
    r.dot->setObjectName(QStringLiteral("modelValidity%1").arg(index));
    r.reset = new QToolButton(box);
    r.reset->setObjectName(QStringLiteral("modelResetButton%1").arg(index));
    r.reset->setAutoRaise(true);
    r.reset->setIcon(SymbolGlyph::icon(QStringLiteral("xmark.circle"), AppStyle::red()));
    r.reset->setToolTip(QStringLiteral("Reset to built‑in"));
    r.reset->setAccessibleName(QStringLiteral("Reset to built‑in"));
    row->addWidget(r.pick);
    row->addWidget(r.fileName, 1);
    row->addSpacing(8);
    row->addWidget(r.dot);
    row->addWidget(r.reset);
    layout->addLayout(row);
    r.labels = AppStyle::plainLabel(QString(), AppStyle::caption2(), AppStyle::secondary(), box);
    r.labels->setObjectName(QStringLiteral("modelLabels%1").arg(index));
    r.labels->setWordWrap(true);
    // At most two lines.
    r.labels->setMaximumHeight(QFontMetrics(r.labels->font()).lineSpacing() * 2 + 2);
    layout->addWidget(r.labels);

    connect(r.pick, &QPushButton::clicked, this, [this, index] { emit pickRequested(index); });
    connect(r.reset, &QToolButton::clicked, this, [this, index] { emit resetRequested(index); });
    return box;
}

QWidget *ControlsModelsView::buildThresholdRow(int index, QWidget *parent)
{
    const Threshold &t = thresholds()[index];
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("thresholdRow_") + t.name);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    ThresholdRow &r = m_thresholdRows[index];
    r.label = new QToolButton(box);
    r.label->setObjectName(QStringLiteral("thresholdLabel_") + t.name);
    r.label->setText(t.label);
    r.label->setAutoRaise(true);
    r.label->setFont(AppStyle::caption());
    r.label->setToolTip(QStringLiteral("Click for help"));
    r.slider = new QSlider(Qt::Horizontal, box);
    r.slider->setObjectName(QStringLiteral("thresholdSlider_") + t.name);
    // Hundredths: the step is 0.01.
    r.slider->setRange(toSteps(t.minimum), toSteps(t.maximum));
    r.slider->setSingleStep(1);
    r.slider->setPageStep(5);
    // 160 wide where the inspector has room; narrower rather than cut where it
    // has not (its narrowest width, or the side menu beside it).
    r.slider->setMinimumWidth(kSliderMinimumWidth);
    r.slider->setMaximumWidth(kSliderWidth);
    r.value = AppStyle::plainLabel(QString(), AppStyle::caption(), QColor(), box);
    r.value->setObjectName(QStringLiteral("thresholdValue_") + t.name);
    r.value->setFixedWidth(kValueWidth);
    r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The slider takes the room, up to its width.
    r.layout = row;
    row->addWidget(r.label);
    row->addWidget(r.slider, 1);
    row->addWidget(r.value);
    r.popover = buildPopover(t);

    connect(r.label, &QToolButton::clicked, this, [this, index] { toggleInfo(index); });
    connect(r.slider, &QSlider::valueChanged, this,
            [this, index](int steps) { emit thresholdChangeRequested(thresholds()[index].name, steps / 100.0); });
    return box;
}

QFrame *ControlsModelsView::buildPopover(const Threshold &t)
{
    auto *popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("thresholdInfo_") + t.name);
    popover->setFrameShape(QFrame::StyledPanel);
    // A click outside only closes it, so a second click on the label closes
    // it rather than opening it again.
    popover->setAttribute(Qt::WA_NoMouseReplay);
    popover->setFixedWidth(kModelsPopoverWidth);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    QFont bold = font();
    bold.setBold(true);
    layout->addWidget(AppStyle::plainLabel(t.label, bold, QColor(), popover));
    auto *info = AppStyle::plainLabel(t.info, font(), QColor(), popover);
    info->setObjectName(QStringLiteral("thresholdInfoText"));
    info->setWordWrap(true);
    layout->addWidget(info);
    auto *line = new QWidget(popover);
    auto *lineLayout = new QVBoxLayout(line);
    lineLayout->setContentsMargins(0, 2, 0, 2);
    lineLayout->addWidget(new Divider(Qt::Horizontal, line));
    layout->addWidget(line);
    auto *recommended = AppStyle::plainLabel(QStringLiteral("Recommended: ") + valueText(t.recommended),
                                                 AppStyle::caption(), AppStyle::secondary(), popover);
    recommended->setObjectName(QStringLiteral("thresholdRecommended"));
    layout->addWidget(recommended);
    return popover;
}

void ControlsModelsView::toggleInfo(int index)
{
    QFrame *popover = m_thresholdRows[index].popover;
    if (popover->isVisible()) {
        popover->hide();
        return;
    }
    for (const ThresholdRow &other : m_thresholdRows)
        if (other.popover != popover)
            other.popover->hide();
    // Beside the label's trailing edge; to its left when the screen ends there.
    QToolButton *label = m_thresholdRows[index].label;
    popover->adjustSize();
    QPoint at = label->mapToGlobal(QPoint(label->width() + 4, (label->height() - popover->height()) / 2));
    if (const QScreen *screen = label->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.x() + popover->width() > area.right())
            at.setX(label->mapToGlobal(QPoint(0, 0)).x() - popover->width() - 4);
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - popover->height())));
    }
    popover->move(at);
    popover->show();
}

void ControlsModelsView::setSlot(int index, const Slot &slot)
{
    if (index < 0 || index > 3)
        return;
    m_slots[index] = slot;
    SlotRow &r = m_slotRows[index];
    r.fileName->setText(slot.loading ? kLoadingText : slot.fileName.value_or(QStringLiteral("Built‑in")));
    r.dot->setColor(validityColor(slot.validity));
    r.dot->setToolTip(validityText(slot.validity));
    r.reset->setVisible(slot.fileName.has_value());
    r.labels->setText(slot.problem ? *slot.problem : labelsText(slot.labels));
    r.labels->setVisible(slot.problem || !slot.labels.isEmpty());
    // Labels are a quiet aside cut after two lines; the reason a slot is empty
    // is read whole, in the window's own text colour.
    if (slot.problem)
        r.labels->setPalette(QPalette());
    else
        AppStyle::setTextColor(r.labels, AppStyle::secondary());
    r.labels->setMaximumHeight(QFontMetrics(r.labels->font()).lineSpacing() * (slot.problem ? 5 : 2) + 2);
    r.pick->setEnabled(!slot.busy);
    r.reset->setEnabled(!slot.busy);
}

int ControlsModelsView::thresholdIndex(const QString &name) const
{
    for (int i = 0; i < int(thresholds().size()); ++i)
        if (thresholds()[i].name == name)
            return i;
    return -1;
}

void ControlsModelsView::setThresholdValue(const QString &name, double value)
{
    const int index = thresholdIndex(name);
    if (index < 0)
        return;
    ThresholdRow &r = m_thresholdRows[index];
    r.current = value;
    r.value->setText(std::isfinite(value) ? valueText(value) : QStringLiteral("—"));
    if (std::isfinite(value)) {
        const QSignalBlocker block(r.slider);
        r.slider->setValue(std::clamp(toSteps(value), r.slider->minimum(), r.slider->maximum()));
    }
}

double ControlsModelsView::thresholdValue(const QString &name) const
{
    const int index = thresholdIndex(name);
    return index < 0 ? 0.0 : m_thresholdRows[index].current;
}

void ControlsModelsView::setAdvancedCollapsed(bool collapsed)
{
    m_advancedCollapsed = collapsed;
    m_advancedButton->setCollapsed(collapsed);
    m_advanced->setVisible(!collapsed);
    if (collapsed)
        for (const ThresholdRow &row : m_thresholdRows)
            row.popover->hide();
}

bool ControlsModelsView::isInfoShown(const QString &name) const
{
    const int index = thresholdIndex(name);
    return index >= 0 && m_thresholdRows[index].popover->isVisible();
}

QWidget *ControlsModelsView::infoPopover(const QString &name) const
{
    const int index = thresholdIndex(name);
    return index < 0 ? nullptr : m_thresholdRows[index].popover;
}

} // namespace quorvel
