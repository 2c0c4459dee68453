/*
 * Shows an engine's recommendation for a recognized table state, or a hint when there is none. The
 * constructor builds both the advice block and the hint inside one body, and every change then
 * goes through redraw, which asks the engine, stores the answer in m_shown and fills the widgets
 * from it. The two alternatives are switched so that exactly one is set visible. The recognition
 * is kept as a copy but the engine only as a pointer, and opening or closing the card uses both
 * again.
 */
#include "screen/cards/PokerAdviceSectionView.h"

#include "widgets/controls/PillLabel.h"
#include "widgets/controls/SectionCardHeader.h"
#include "widgets/style/AppStyle.h"
#include "screen/SessionTexts.h"
#include "widgets/controls/Divider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

PokerAdviceSectionView::PokerAdviceSectionView(QWidget *parent) : QWidget(parent)
{
    using namespace AppStyle;
    const SectionCardHeader::SectionLayout section =
        SectionCardHeader::createSectionLayout(this, QStringLiteral("lightbulb"), QStringLiteral("Advice"),
                                               QStringLiteral("adviceHeader"));
    auto *layout = section.column;
    auto *headerRow = section.headerRow;
    m_header = section.header;
    // The header repeats the action's title, so the advice can still be read while the body is
    // collapsed.
    m_headerAction = plainLabel(QString(), subheadline(), secondary(), this);
    m_headerAction->setObjectName(QStringLiteral("adviceHeaderAction"));
    headerRow->addWidget(m_headerAction);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("adviceBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 6, 0, 0);
    body->setSpacing(8);

    m_adviceBlock = new QWidget(m_body);
    auto *advice = new QVBoxLayout(m_adviceBlock);
    advice->setContentsMargins(0, 0, 0, 0);
    advice->setSpacing(8);
    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(10);
    m_action = plainLabel(QString(), title2(), QColor(), m_adviceBlock);
    m_action->setObjectName(QStringLiteral("adviceAction"));
    m_amount = new PillLabel(QString(), secondary(), accent(0.08), 8, 4, m_adviceBlock);
    m_amount->setFont(title3());
    m_amount->setObjectName(QStringLiteral("adviceAmount"));
    m_confidence = plainLabel(QString(), caption(), secondary(), m_adviceBlock);
    m_confidence->setObjectName(QStringLiteral("adviceConfidence"));
    actionRow->addWidget(m_action, 0, Qt::AlignBaseline);
    actionRow->addWidget(m_amount, 0, Qt::AlignBaseline);
    actionRow->addStretch(1);
    actionRow->addWidget(m_confidence, 0, Qt::AlignBaseline);
    advice->addLayout(actionRow);
    m_reason = plainLabel(QString(), subheadline(), QColor(), m_adviceBlock);
    m_reason->setObjectName(QStringLiteral("adviceReason"));
    m_reason->setWordWrap(true);
    advice->addWidget(m_reason);
    auto *divider = new Divider(Qt::Horizontal, m_adviceBlock);
    advice->addSpacing(4);
    advice->addWidget(divider);
    advice->addSpacing(4);
    m_summary = plainLabel(QString(), caption(), secondary(), m_adviceBlock);
    m_summary->setObjectName(QStringLiteral("adviceSummary"));
    m_summary->setWordWrap(true);
    // At most three lines: the rest is cut.
    m_summary->setMaximumHeight(QFontMetrics(caption()).lineSpacing() * 3 + 2);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    advice->addWidget(m_summary);
    body->addWidget(m_adviceBlock);

    m_empty = plainLabel(QStringLiteral("No live state yet. Start capture to see advice."), subheadline(),
                         secondary(), m_body);
    m_empty->setObjectName(QStringLiteral("adviceEmpty"));
    m_empty->setWordWrap(true);
    body->addWidget(m_empty);
    layout->addWidget(m_body);

    // The click only requests the opposite state; the card opens or closes once setExpanded is
    // called with it.
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit expandedChangeRequested(!m_expanded); });
    // Neither a recognition nor an engine is set yet, so this first pass hides the advice block
    // and shows the hint.
    redraw();
}

void PokerAdviceSectionView::setExpanded(bool expanded)
{
    // Returning early also saves an engine call, since every redraw asks for the advice again.
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    redraw();
}

void PokerAdviceSectionView::setInputs(const std::optional<RecognitionResult> &recognition,
                                       const PokerRecommendationEngineProtocol *engine)
{
    // The inputs are not compared with the old ones, so each call costs a copy and a redraw. The
    // engine pointer stays in use after this returns: a later setExpanded calls the engine again,
    // so pass null or another engine before destroying this one.
    m_recognition = recognition;
    m_engine = engine;
    redraw();
}

void PokerAdviceSectionView::redraw()
{
    m_header->setExpanded(m_expanded);
    m_body->setVisible(m_expanded);
    // One engine call per redraw serves the header and the body: the engines are
    // pure, so asking twice would give the same advice.
    m_shown.reset();
    // Both inputs are needed; without either, m_shown stays empty after the reset and no older
    // advice survives. The engine is asked even when the card is collapsed, because the header
    // needs the action. The 0 is the hero's seat.
    if (m_recognition && m_engine)
        m_shown = m_engine->recommend(*m_recognition, 0);

    // The header label is cleared as well as hidden. The texts inside the advice block are left as
    // they are, since the whole block is hidden and every one of them is set again before it is
    // next shown.
    if (!m_shown) {
        m_headerAction->clear();
        m_headerAction->setVisible(false);
        m_adviceBlock->setVisible(false);
        m_empty->setVisible(true);
        return;
    }
    // This refers into m_shown, so it is valid only until the next reset; nothing below may call
    // redraw.
    const PokerRecommendation &advice = *m_shown;
    const QString title = SessionTexts::actionTitle(advice.action);
    m_headerAction->setText(title);
    m_headerAction->setVisible(true);
    m_empty->setVisible(false);
    m_adviceBlock->setVisible(true);
    m_action->setText(title);
    // An absent hint and an empty one are treated alike: the pill is hidden, so no empty coloured
    // shape remains beside the action.
    const bool hasAmount = advice.amountHint && !advice.amountHint->isEmpty();
    m_amount->setText(hasAmount ? *advice.amountHint : QString());
    m_amount->setVisible(hasAmount);
    m_confidence->setText(SessionTexts::confidenceText(advice.confidence));
    m_reason->setText(advice.reason);
    m_summary->setText(advice.summary);
}

} // namespace quorvel
