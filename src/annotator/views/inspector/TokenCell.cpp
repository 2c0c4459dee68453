/*
 * Shows one token and sends clicks on it to the model. The connections are made once, in the
 * constructor, and read the token index and player position at the click, so bind() can move the
 * cell to another token by changing those members. bind() must come after the cell has its width,
 * because the text is cut to fit it, and before a click counts, because the index is -1 until
 * then.
 */
#include "annotator/views/inspector/TokenCell.h"

#include "annotator/views/inspector/AnnotatorRectInfoButton.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/InspectorStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

using Field = VisualizerViewModel::TokenField;
// Same order as the titles below and as assignButton().
constexpr Field kFields[] = {Field::name, Field::stack, Field::bet};

} // namespace

TokenCell::TokenCell(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("tokenCell"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 5);
    m_text = new QPushButton(this);
    m_text->setObjectName(QStringLiteral("tokenTextButton"));
    m_text->setFont(AppStyle::caption());
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_text->setMinimumWidth(0);
    connect(m_text, &QPushButton::clicked, this, [this] { m_model.selectToken(m_index); });
    top->addWidget(m_text, 1);
    m_info = new AnnotatorRectInfoButton(this);
    top->addWidget(m_info);
    column->addLayout(top);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    const QString titles[] = {tr("Name"), tr("Stack"), tr("Bet")};
    for (int i = 0; i < 3; ++i) {
        m_assign[i] = new QPushButton(titles[i], this);
        m_assign[i]->setObjectName(QStringLiteral("assign") + titles[i]);
        m_assign[i]->setMinimumWidth(0);
        // Ignored makes the layout disregard the width of the titles, so the three buttons share
        // the row equally by their stretch of 1.
        m_assign[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        const Field field = kFields[i];
        connect(m_assign[i], &QPushButton::clicked, this, [this, field] {
            m_model.assignToken(m_playerPosition, m_index, field);
        });
        row->addWidget(m_assign[i], 1);
    }
    column->addLayout(row);
}

QPushButton *TokenCell::assignButton(VisualizerViewModel::TokenField field) const
{
    return m_assign[field == Field::name ? 0 : field == Field::stack ? 1 : 2];
}

QString TokenCell::shownText() const
{
    return m_shown;
}

void TokenCell::bind(int index, std::size_t playerPosition, const OCRToken &token, bool selected)
{
    if (m_index != index) {
        m_index = index;
        setObjectName(QStringLiteral("tokenCell%1").arg(index));
    }
    m_playerPosition = playerPosition;
    // Compared before m_selected is overwritten; the background depends on nothing else that
    // bind() changes.
    const bool repaint = m_selected != selected;
    m_selected = selected;
    // The token's text as read; a long one is cut in the middle, whole in the
    // tooltip. A button reads "&" as a shortcut mark, so it is doubled.
    // Measured from the cell, which the list has just placed: the button's own
    // width is only set once the cell's layout runs.
    const int button = width() - 12 - m_info->sizeHint().width() - 6;
    // The 12 are the left and right margins of 6. A cell of 200 with a 20-point coordinates button
    // leaves 162 for the text button and 146 for the text; a cell of 60 would leave 6 and gets 24.
    const int room = std::max(24, button - 16);
    m_shown = QFontMetrics(m_text->font()).elidedText(token.text, Qt::ElideMiddle, room);
    QString label = m_shown;
    // Doubled after the cut, so the marks don't count towards the width and a pair can't be split.
    // "A&B" becomes the label "A&&B", while shownText() still returns "A&B".
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (m_text->text() != label)
        m_text->setText(label);
    // A tooltip takes text that looks like markup as rich text: escaped, it reads as typed.
    m_text->setToolTip(QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(token.text.toHtmlEscaped()));
    const QColor tint = selected ? AppStyle::accent() : AppStyle::gray(0.5);
    // Restyling is skipped when the button's "tint" property already holds this colour, as bind()
    // runs again on each scroll step.
    if (m_text->property("tint").value<QColor>() != tint)
        InspectorStyle::makeProminent(m_text, tint);
    m_info->setRect(token.box);
    if (repaint)
        update();
}

void TokenCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, m_selected ? AppStyle::accent(0.1) : AppStyle::gray(0.06));
}

} // namespace quorvel
