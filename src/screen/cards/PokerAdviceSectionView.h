#pragma once

#include "recognition/advice/PokerRecommendation.h"
#include "recognition/advice/PokerRecommendationEngineProtocol.h"
#include "recognition/types/RecognitionResult.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class PillLabel;
class SectionCardHeader;

// The advice card: what the active advice engine recommends for the hero (seat
// 0) in the shown table state: action, amount hint, confidence, reason and
// summary. It keeps no advice of its own; it asks the engine again whenever the
// state, the engine or the open state changes.
class PokerAdviceSectionView : public QWidget {
    Q_OBJECT
public:
    explicit PokerAdviceSectionView(QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The engine is not owned; it must outlive its use here (null shows no advice).
    void setInputs(const std::optional<RecognitionResult> &recognition,
                   const PokerRecommendationEngineProtocol *engine);

    // The advice currently shown, when there is one.
    const std::optional<PokerRecommendation> &shownRecommendation() const { return m_shown; }

signals:
    // The header was clicked: the owner stores the new open state.
    void expandedChangeRequested(bool expanded);

private:
    void redraw();

    SectionCardHeader *m_header;
    QLabel *m_headerAction;
    QWidget *m_body;
    QWidget *m_adviceBlock;
    QLabel *m_action;
    PillLabel *m_amount;
    QLabel *m_confidence;
    QLabel *m_reason;
    QLabel *m_summary;
    QLabel *m_empty;
    bool m_expanded = true;
    std::optional<RecognitionResult> m_recognition;
    const PokerRecommendationEngineProtocol *m_engine = nullptr;
    std::optional<PokerRecommendation> m_shown;
};

} // namespace quorvel
