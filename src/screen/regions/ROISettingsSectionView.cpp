#include "screen/regions/ROISettingsSectionView.h"

#include "widgets/controls/AdaptiveGridLayout.h"
#include "widgets/controls/Plate.h"
#include "widgets/controls/RectEditorView.h"
#include "widgets/controls/SectionCardHeader.h"
#include "widgets/controls/StepButton.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/InspectorStyle.h"
#include "widgets/style/SymbolGlyph.h"
#include "widgets/controls/Divider.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

constexpr Rect kDefaultTable{0.2, 0.25, 0.6, 0.5};
constexpr double kMinEdge = 0.02;
constexpr int kTileMinWidth = 150;
constexpr int kTileMaxWidth = 220;
constexpr int kGridSpacing = 10;

} // namespace

QString ROISettingsSectionView::playersCountText(int count)
{
    return QString::number(count) + QStringLiteral(" Player") + (count == 1 ? QString() : QStringLiteral("s"));
}

ROISettingsSectionView::ROISettingsSectionView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("roiSettingsSection"));
    const SectionCardHeader::SectionLayout section =
        SectionCardHeader::createSectionLayout(this, QStringLiteral("rectangle.dashed"), QStringLiteral("Layout"),
                                               QStringLiteral("roiHeader"));
    auto *column = section.column;
    auto *headerRow = section.headerRow;
    m_header = section.header;
    m_expandAllButton = new QPushButton(this);
    m_expandAllButton->setObjectName(QStringLiteral("expandAllButton"));
    m_expandAllButton->setToolTip(QStringLiteral("Toggle to expand/collapse all cards"));
    headerRow->addWidget(m_expandAllButton);
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit expandedChangeRequested(!m_expanded); });
    connect(m_expandAllButton, &QPushButton::clicked, this, [this] { setExpandAll(!m_expandAll); });

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("roiBody"));
    // A click on the body's empty space ends any typing in its fields.
    m_body->installEventFilter(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 6, 0, 6);
    body->setSpacing(14);
    auto *general = AppStyle::plainLabel(QStringLiteral("General"), AppStyle::headline());
    general->setAlignment(Qt::AlignHCenter);
    body->addWidget(general);
    m_regionGrid = new AdaptiveGridLayout(kTileMinWidth, kTileMaxWidth);
    m_regionGrid->setHorizontalSpacing(kGridSpacing);
    m_regionGrid->setVerticalSpacing(kGridSpacing);
    m_regionGrid->setContentsMargins(0, 0, 0, 10);
    body->addLayout(m_regionGrid);
    body->addWidget(new Divider(Qt::Horizontal, m_body));

    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(8);
    m_minus = new StepButton(StepButton::Direction::decrease, m_body);
    m_minus->setObjectName(QStringLiteral("playersMinus"));
    m_plus = new StepButton(StepButton::Direction::increase, m_body);
    m_plus->setObjectName(QStringLiteral("playersPlus"));
    m_countLabel = AppStyle::plainLabel(playersCountText(m_playersCount), AppStyle::headline());
    m_countLabel->setObjectName(QStringLiteral("playersCountLabel"));
    countRow->addStretch(1);
    countRow->addWidget(m_minus);
    countRow->addWidget(m_countLabel);
    countRow->addWidget(m_plus);
    countRow->addStretch(1);
    body->addLayout(countRow);
    connect(m_minus, &QToolButton::clicked, this, [this] { stepPlayersCount(-1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { stepPlayersCount(+1); });

    m_seatGrid = new AdaptiveGridLayout(kTileMinWidth, kTileMaxWidth);
    m_seatGrid->setHorizontalSpacing(kGridSpacing);
    m_seatGrid->setVerticalSpacing(kGridSpacing);
    m_seatGrid->setContentsMargins(0, 0, 0, 8);
    body->addLayout(m_seatGrid);
    column->addWidget(m_body);
    // Extra height stays below the card's content.
    column->addStretch(1);

    updateExpandButton();
    buildTiles();
    setExpanded(true);
}

void ROISettingsSectionView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    m_body->setVisible(expanded);
}

void ROISettingsSectionView::setConfig(const OCRROIConfig &config)
{
    const bool seatsChanged = config.playerSlots.size() != m_config.playerSlots.size();
    m_config = config;
    if (seatsChanged)
        buildTiles();
    else
        refreshEditors();
}

void ROISettingsSectionView::setPlayersCount(int count)
{
    m_playersCount = count;
    m_countLabel->setText(playersCountText(count));
}

void ROISettingsSectionView::setExpandAll(bool expandAll)
{
    if (m_expandAll == expandAll)
        return;
    m_expandAll = expandAll;
    updateExpandButton();
    for (const auto *tiles : {&m_regionTiles, &m_seatTiles}) {
        for (const Tile &tile : *tiles) {
            tile.divider->setVisible(expandAll);
            tile.editor->setVisible(expandAll);
        }
    }
    refreshEditors();
}

void ROISettingsSectionView::updateExpandButton()
{
    // Bordered while the fields are hidden; prominent, with the filled symbol,
    // while they are shown.
    const QString symbol = m_expandAll ? QStringLiteral("chevron.up.square.fill") : QStringLiteral("chevron.down.square");
    m_expandAllButton->setText(m_expandAll ? QStringLiteral("Hide fields") : QStringLiteral("Expand fields"));
    m_expandAllButton->setProperty("symbol", symbol);
    if (m_expandAll) {
        m_expandAllButton->setIcon(SymbolGlyph::icon(symbol, QColor(Qt::white)));
        InspectorStyle::makeProminent(m_expandAllButton, AppStyle::accent());
    } else {
        m_expandAllButton->setIcon(SymbolGlyph::icon(symbol, palette().color(QPalette::ButtonText)));
        m_expandAllButton->setStyleSheet(QString());
        m_expandAllButton->setProperty("tint", QVariant());
    }
}

std::vector<RectEditorView *> ROISettingsSectionView::editors() const
{
    std::vector<RectEditorView *> out;
    if (!m_expandAll)
        return out;
    for (const auto *tiles : {&m_regionTiles, &m_seatTiles}) {
        for (const Tile &tile : *tiles)
            out.push_back(tile.editor);
    }
    return out;
}

void ROISettingsSectionView::stepPlayersCount(int direction)
{
    const int next = direction < 0 ? std::max(kMinPlayers, m_playersCount - 1) : std::min(kMaxPlayers, m_playersCount + 1);
    if (next == m_playersCount)
        return;
    setPlayersCount(next);
    emit playersCountEdited(next);
    emit playersCountChanged(next);
}

void ROISettingsSectionView::edit(const OCRROIConfig &config)
{
    m_config = config;
    emit configEdited(m_config);
}

ROISettingsSectionView::Tile ROISettingsSectionView::makeTile(const QString &title, const QString &regionId,
                                                              const QString &label, std::function<Rect()> read,
                                                              std::function<void(const Rect &)> write,
                                                              std::function<std::optional<Rect>()> container)
{
    Tile tile;
    auto *plate = new Plate(m_body);
    plate->setObjectName(QStringLiteral("tile.") + regionId);
    plate->setMaximumWidth(kTileMaxWidth);
    auto *column = new QVBoxLayout(plate);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new QWidget(plate);
    head->setFixedHeight(80);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(8, 8, 8, 8);
    headColumn->setSpacing(6);
    auto *titleLabel = AppStyle::plainLabel(title, AppStyle::headline());
    titleLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setObjectName(QStringLiteral("tileTitle"));
    auto *select = new QPushButton(QStringLiteral("Select"), head);
    select->setObjectName(QStringLiteral("select.") + regionId);
    InspectorStyle::makeProminent(select, AppStyle::accent());
    headColumn->addWidget(titleLabel);
    headColumn->addWidget(select, 0, Qt::AlignHCenter);
    column->addWidget(head);
    connect(select, &QPushButton::clicked, this, [this, regionId] { emit selectROIRequested(regionId); });

    tile.divider = new Divider(Qt::Horizontal, plate);
    column->addWidget(tile.divider);
    auto *editorBox = new QWidget(plate);
    auto *editorColumn = new QVBoxLayout(editorBox);
    editorColumn->setContentsMargins(8, 8, 8, 8);
    tile.editor = new RectEditorView(label, std::move(read), std::move(write), std::move(container),
                                     QSizeF(kMinEdge, kMinEdge), editorBox);
    editorColumn->addWidget(tile.editor);
    column->addWidget(editorBox);
    tile.divider->setVisible(m_expandAll);
    tile.editor->setVisible(m_expandAll);
    tile.widget = plate;
    return tile;
}

void ROISettingsSectionView::buildTiles()
{
    for (auto *tiles : {&m_regionTiles, &m_seatTiles}) {
        for (Tile &tile : *tiles)
            delete tile.widget;
        tiles->clear();
    }
    // Board and seats stay inside the stored table region, or the whole frame.
    const auto tableContainer = [this]() -> std::optional<Rect> { return m_config.tableROI; };
    m_regionTiles.push_back(makeTile(
        QStringLiteral("Table ROI"), QStringLiteral("table"), QStringLiteral("Table"),
        [this] { return m_config.tableROI.value_or(kDefaultTable); },
        [this](const Rect &r) {
            OCRROIConfig next = m_config;
            next.tableROI = r;
            edit(next);
        },
        [] { return std::optional<Rect>(); }));
    m_regionTiles.push_back(makeTile(
        QStringLiteral("Board ROI"), QStringLiteral("board"), QStringLiteral("Board"),
        [this] { return m_config.boardArea; },
        [this](const Rect &r) {
            OCRROIConfig next = m_config;
            next.boardArea = r;
            edit(next);
        },
        tableContainer));
    for (std::size_t i = 0; i < m_config.playerSlots.size(); ++i) {
        const QString n = QString::number(i + 1);
        m_seatTiles.push_back(makeTile(
            QStringLiteral("P") + n + QStringLiteral(" Area"), QStringLiteral("p") + QString::number(i) + QStringLiteral("_area"),
            QStringLiteral("P") + n,
            [this, i] { return i < m_config.playerSlots.size() ? m_config.playerSlots[i].area : Rect{}; },
            [this, i](const Rect &r) {
                if (i >= m_config.playerSlots.size())
                    return;
                OCRROIConfig next = m_config;
                next.playerSlots[i].area = r;
                edit(next);
            },
            tableContainer));
    }
    layoutGrids();
}

void ROISettingsSectionView::layoutGrids()
{
    for (AdaptiveGridLayout *grid : {m_regionGrid, m_seatGrid}) {
        while (QLayoutItem *item = grid->takeAt(0))
            delete item;
    }
    for (const Tile &tile : m_regionTiles)
        m_regionGrid->addWidget(tile.widget);
    for (const Tile &tile : m_seatTiles)
        m_seatGrid->addWidget(tile.widget);
}

void ROISettingsSectionView::refreshEditors()
{
    for (const auto *tiles : {&m_regionTiles, &m_seatTiles}) {
        for (const Tile &tile : *tiles)
            tile.editor->refresh();
    }
}

bool ROISettingsSectionView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::MouseButtonPress) {
        if (QWidget *focus = QApplication::focusWidget(); focus && m_body->isAncestorOf(focus))
            focus->clearFocus();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
