#include "screen/inspector/ControlsLayoutView.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kPopoverWidth = 280;
constexpr int kListMaxHeight = 240;
constexpr int kNameMaxWidth = 160;

} // namespace

ControlsLayoutView::ControlsLayoutView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("controlsLayout"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(AppStyle::plainLabel(QStringLiteral("Layout"), AppStyle::headline()));

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *autoLayout = new QPushButton(QStringLiteral("Auto Layout"), this);
    autoLayout->setObjectName(QStringLiteral("autoLayoutButton"));
    row->addWidget(autoLayout);
    row->addStretch(1);
    auto *group = new QHBoxLayout;
    group->setSpacing(8);
    m_presetsButton = new QPushButton(this);
    m_presetsButton->setObjectName(QStringLiteral("presetsButton"));
    auto *refresh = new QPushButton(this);
    refresh->setObjectName(QStringLiteral("refreshPresetsButton"));
    refresh->setIcon(SymbolGlyph::icon(QStringLiteral("arrow.clockwise"), AppStyle::primary()));
    refresh->setToolTip(QStringLiteral("Refresh presets list"));
    group->addWidget(m_presetsButton);
    group->addWidget(refresh);
    row->addLayout(group);
    column->addLayout(row);
    connect(autoLayout, &QPushButton::clicked, this, &ControlsLayoutView::autoDetectRequested);
    connect(refresh, &QPushButton::clicked, this, &ControlsLayoutView::refreshPresetsRequested);
    connect(m_presetsButton, &QPushButton::clicked, this,
            [this] { emit presetPopoverPresentedChangeRequested(!m_presented); });

    // The popup: save, the list to load from, refresh.
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setObjectName(QStringLiteral("presetsPopover"));
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_popover->setFixedWidth(kPopoverWidth);
    m_popover->installEventFilter(this);
    auto *pop = new QVBoxLayout(m_popover);
    pop->setContentsMargins(12, 12, 12, 12);
    pop->setSpacing(8);
    auto *save = new QPushButton(QStringLiteral("Save Preset…"), m_popover);
    save->setObjectName(QStringLiteral("savePresetButton"));
    pop->addWidget(save, 0, Qt::AlignLeft);
    auto *line = new QFrame(m_popover);
    line->setFrameShape(QFrame::HLine);
    line->setContentsMargins(0, 4, 0, 4);
    pop->addWidget(line);
    pop->addWidget(AppStyle::plainLabel(QStringLiteral("Load Preset"), AppStyle::headline()));
    m_empty = AppStyle::plainLabel(QStringLiteral("No presets found"), AppStyle::caption(),
                                       AppStyle::secondary());
    m_empty->setObjectName(QStringLiteral("noPresetsLabel"));
    pop->addWidget(m_empty);
    auto *scroll = new QScrollArea(m_popover);
    scroll->setObjectName(QStringLiteral("presetsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(kListMaxHeight);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox = new QWidget(scroll);
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(0, 4, 0, 4);
    m_list->setSpacing(4);
    m_list->addStretch(1);
    scroll->setWidget(m_listBox);
    m_scroll = scroll;
    pop->addWidget(scroll);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *refreshList = new QPushButton(QStringLiteral("Refresh"), m_popover);
    refreshList->setObjectName(QStringLiteral("popoverRefreshButton"));
    refreshList->setIcon(SymbolGlyph::icon(QStringLiteral("arrow.clockwise"), AppStyle::primary()));
    bottom->addWidget(refreshList);
    pop->addLayout(bottom);
    // Saving keeps the popup open, as the list then shows the new preset.
    connect(save, &QPushButton::clicked, this, &ControlsLayoutView::savePresetRequested);
    connect(refreshList, &QPushButton::clicked, this, &ControlsLayoutView::refreshPresetsRequested);

    updatePresetsButton();
    rebuildList();
}

QString ControlsLayoutView::presetsButtonText() const
{
    return m_selectedName.value_or(QStringLiteral("Presets"));
}

void ControlsLayoutView::setSelectedPresetName(const std::optional<QString> &name)
{
    m_selectedName = name;
    updatePresetsButton();
}

void ControlsLayoutView::updatePresetsButton()
{
    const QString text = presetsButtonText();
    // One line, cut in the middle when long; the full text is the tooltip.
    m_presetsButton->setText(QFontMetrics(m_presetsButton->font()).elidedText(text, Qt::ElideMiddle, kNameMaxWidth));
    m_presetsButton->setToolTip(text);
}

void ControlsLayoutView::setAvailablePresets(const std::vector<ROIProfile> &presets)
{
    m_presets = presets;
    rebuildList();
}

void ControlsLayoutView::rebuildList()
{
    while (m_list->count() > 1) {
        QLayoutItem *item = m_list->takeAt(0);
        delete item->widget();
        delete item;
    }
    m_empty->setVisible(m_presets.empty());
    m_scroll->setVisible(!m_presets.empty());
    int index = 0;
    for (const ROIProfile &preset : m_presets) {
        auto *row = new QPushButton(preset.name, m_listBox);
        row->setObjectName(QStringLiteral("presetRow"));
        row->setIcon(SymbolGlyph::icon(QStringLiteral("doc.text"), AppStyle::primary()));
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
        m_list->insertWidget(index++, row);
        connect(row, &QPushButton::clicked, this, [this, preset] {
            emit loadPresetRequested(preset);
            emit presetPopoverPresentedChangeRequested(false);
        });
    }
}

void ControlsLayoutView::setPresetPopoverPresented(bool presented)
{
    m_presented = presented;
    if (presented && !m_popover->isVisible()) {
        m_popover->adjustSize();
        // Hangs from the button's bottom edge.
        m_popover->move(m_presetsButton->mapToGlobal(QPoint(m_presetsButton->width() / 2 - kPopoverWidth / 2,
                                                            m_presetsButton->height())));
        m_popover->show();
    } else if (!presented && m_popover->isVisible()) {
        m_popover->hide();
    }
}

bool ControlsLayoutView::isPresetPopoverPresented() const
{
    return m_presented;
}

bool ControlsLayoutView::eventFilter(QObject *watched, QEvent *event)
{
    // A click outside closes the popup: report it so the presented flag follows.
    if (watched == m_popover && event->type() == QEvent::Hide && m_presented) {
        m_presented = false;
        emit presetPopoverPresentedChangeRequested(false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
