#include "screen/inspector/ControlsLayoutView.h"

#include "widgets/controls/ElidingButton.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"
#include "widgets/controls/Divider.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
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
    const QColor ink = palette().color(QPalette::ButtonText);
    auto *autoLayout = new QPushButton(SymbolGlyph::icon(QStringLiteral("wand.and.stars"), ink),
                                       QStringLiteral("Auto Layout"), this);
    autoLayout->setObjectName(QStringLiteral("autoLayoutButton"));
    row->addWidget(autoLayout);
    row->addStretch(1);
    auto *group = new QHBoxLayout;
    group->setSpacing(8);
    m_presetsButton = new ElidingButton(SymbolGlyph::icon(QStringLiteral("square.grid.2x2"), ink), kNameMaxWidth, this);
    m_presetsButton->setObjectName(QStringLiteral("presetsButton"));
    auto *refresh = new QPushButton(this);
    refresh->setObjectName(QStringLiteral("refreshPresetsButton"));
    refresh->setIcon(SymbolGlyph::icon(QStringLiteral("arrow.clockwise"), ink));
    refresh->setToolTip(QStringLiteral("Refresh presets list"));
    refresh->setAccessibleName(QStringLiteral("Refresh presets list"));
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
    auto *save = new QPushButton(SymbolGlyph::icon(QStringLiteral("square.and.arrow.down"), ink),
                                 QStringLiteral("Save Preset…"), m_popover);
    save->setObjectName(QStringLiteral("savePresetButton"));
    pop->addWidget(save, 0, Qt::AlignLeft);
    pop->addSpacing(4);
    pop->addWidget(new Divider(Qt::Horizontal, m_popover));
    pop->addSpacing(4);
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
    refreshList->setIcon(SymbolGlyph::icon(QStringLiteral("arrow.clockwise"), ink));
    bottom->addWidget(refreshList);
    pop->addLayout(bottom);
    // Saving keeps the popup open, as the list then shows the new preset. The
    // name is asked for in a dialog, whose appearance closes any popup: the popup
    // is shown again where it was once the dialog is done.
    connect(save, &QPushButton::clicked, this, [this] {
        m_keepOpen = true;
        emit savePresetRequested();
        m_keepOpen = false;
        if (m_presented && !m_popover->isVisible())
            showPopover();
    });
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
    // One line, cut in the middle when long (or when the panel is narrow); the
    // full text is the tooltip.
    m_presetsButton->setText(text);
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
        row->setIcon(SymbolGlyph::icon(QStringLiteral("doc.on.doc"), palette().color(QPalette::ButtonText)));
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
    if (presented && !m_popover->isVisible())
        showPopover();
    else if (!presented && m_popover->isVisible())
        m_popover->hide();
}

QRect ControlsLayoutView::popoverGeometry(const QRect &button, const QSize &popover, const QRect &screen)
{
    // Hangs from the button's bottom edge, centred on it, and is pushed back
    // inside the screen; above the button when there is no room below.
    QPoint at(button.left() + (button.width() - popover.width()) / 2, button.bottom() + 1);
    if (at.y() + popover.height() > screen.bottom() + 1 && button.top() - popover.height() >= screen.top())
        at.setY(button.top() - popover.height());
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - popover.width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - popover.height())));
    return QRect(at, popover);
}

void ControlsLayoutView::showPopover()
{
    m_popover->adjustSize();
    const QRect button(m_presetsButton->mapToGlobal(QPoint(0, 0)), m_presetsButton->size());
    QRect screen(QPoint(0, 0), QSize(1 << 20, 1 << 20));
    if (const QScreen *shown = m_presetsButton->screen())
        screen = shown->availableGeometry();
    m_popover->setGeometry(popoverGeometry(button, m_popover->size(), screen));
    m_popover->show();
}

bool ControlsLayoutView::isPresetPopoverPresented() const
{
    return m_presented;
}

bool ControlsLayoutView::eventFilter(QObject *watched, QEvent *event)
{
    // A click outside closes the popup: report it so the presented flag follows.
    if (watched == m_popover && event->type() == QEvent::Hide && m_presented && !m_keepOpen) {
        m_presented = false;
        emit presetPopoverPresentedChangeRequested(false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
