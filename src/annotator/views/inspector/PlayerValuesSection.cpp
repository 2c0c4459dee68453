/*
 * Shows three texts of the selected player in cells of equal stretch, with a button in each that
 * asks the model to clear the value. Cells are known by index: titles, kFields, m_values, m_clear
 * and the cases in shownValue() share the order name, stack, bet. refresh() reads the texts from
 * the model again and has to be called after a change, since a click leaves the labels as they
 * are.
 */
#include "annotator/views/inspector/PlayerValuesSection.h"

#include "annotator/VisualizerViewModel.h"
#include "widgets/controls/ElidedLabel.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"
#include "widgets/controls/Plate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

using Field = VisualizerViewModel::TokenField;
// Button i clears kFields[i]. A new order here must be matched in the titles and in shownValue(),
// or a button would clear a value other than the one beside it.
constexpr Field kFields[] = {Field::name, Field::stack, Field::bet};

// One rounded cell: gray at 6 % with a 20 % outline, 48 points high.
class ValueCell : public Plate {
public:
    explicit ValueCell(QWidget *parent)
        : Plate(parent, 8, 0.06, 0.2)
    {
        setFixedHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
};

} // namespace

PlayerValuesSection::PlayerValuesSection(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("playerValuesSection"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QString titles[] = {tr("Name"), tr("Stack"), tr("Bet")};
    for (int i = 0; i < 3; ++i) {
        auto *cell = new ValueCell(this);
        cell->setObjectName(QStringLiteral("valueCell") + titles[i]);
        auto *cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(8, 2, 8, 2);
        cellRow->setSpacing(6);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppStyle::plainLabel(titles[i], AppStyle::caption(), AppStyle::secondary(), cell));
        QFont valueFont = AppStyle::subheadline();
        valueFont.setWeight(QFont::DemiBold);
        m_values[i] = new ElidedLabel(cell);
        m_values[i]->setFont(valueFont);
        m_values[i]->setObjectName(QStringLiteral("value") + titles[i]);
        texts->addWidget(m_values[i]);
        cellRow->addLayout(texts, 1);
        m_clear[i] = new QToolButton(cell);
        m_clear[i]->setObjectName(QStringLiteral("clear") + titles[i]);
        m_clear[i]->setAutoRaise(true);
        m_clear[i]->setFixedSize(22, 22);
        m_clear[i]->setIcon(SymbolGlyph::icon(QStringLiteral("trash"), palette().color(QPalette::ButtonText), 14));
        m_clear[i]->setToolTip(tr("Clear ") + titles[i].toLower());
        // Copied into the lambda, which outlives this pass of the loop; the player is looked up at
        // the click instead, so the button follows the selection.
        const Field field = kFields[i];
        connect(m_clear[i], &QToolButton::clicked, this, [this, field] {
            if (const std::optional<std::size_t> p = m_model.selectedPlayerPosition())
                m_model.clearPlayerValue(*p, field);
        });
        cellRow->addWidget(m_clear[i], 0, Qt::AlignVCenter);
        row->addWidget(cell, 1);
    }
}

QString PlayerValuesSection::shownValue(int cell) const
{
    const DatasetManifest::Player *player = m_model.selectedPlayer();
    if (!player)
        return QStringLiteral("\u2014");
    const PlayerHypothesis &h = player->hypothesis;
    // Cell 0 is the name, 1 the stack, and another number gives the bet. The three have one type,
    // so the reference binds to the player's own value without a copy.
    const std::optional<QString> &value = cell == 0 ? h.name : cell == 1 ? h.stack : h.bet;
    // No value and an empty text look alike, while "0" is a text and is shown.
    return value && !value->isEmpty() ? *value : QStringLiteral("\u2014");
}

void PlayerValuesSection::refresh()
{
    for (int i = 0; i < 3; ++i)
        m_values[i]->setText(shownValue(i));
}

} // namespace quorvel
