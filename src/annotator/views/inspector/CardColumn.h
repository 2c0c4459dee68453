#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quorvel {

class AnnotatorRectInfoButton;
class CardThumbnail;
class PillLabel;
class VisualizerViewModel;

// One card of a card strip, player card or board card: its title button ("C1",
// "B3") that selects it, the "Conflict" badge, the coordinates button, the
// card's picture, and the label editor: a text field stored normalised when it
// is committed (Return or leaving it; never while typing, so "back" can be
// typed), the label's caption with the suggested label as a button, the
// "Value" menu of the 53 labels and "Back".
class CardColumn : public QWidget {
    Q_OBJECT
public:
    enum class Kind { player, board };

    CardColumn(VisualizerViewModel &model, Kind kind, int index, QWidget *parent = nullptr);

    // Shows the card as the state holds it now, `width` points wide.
    void refresh(std::size_t playerPosition, int width);

    QLineEdit *labelField() const { return m_field; }
    QLabel *caption() const { return m_caption; }
    QPushButton *suggestion() const { return m_suggestion; }
    CardThumbnail *thumbnail() const { return m_thumbnail; }
    // The "Value" button's menu of the 53 labels.
    QMenu *labelMenu() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What a typed label belongs to: the document shown and the player.
    struct Target {
        quint64 document = 0;
        std::size_t player = 0;
        bool operator==(const Target &) const = default;
    };
    Target typingTarget() const;
    void commitText();
    void pick(const QString &label);
    void placeSuggestion();

    VisualizerViewModel &m_model;
    const Kind m_kind;
    const int m_index;
    std::size_t m_playerPosition = 0;
    Target m_typedOn;
    bool m_selected = false;

    QPushButton *m_title;
    PillLabel *m_conflict;
    AnnotatorRectInfoButton *m_info;
    CardThumbnail *m_thumbnail;
    QLineEdit *m_field;
    QBoxLayout *m_statusRow;
    QLabel *m_caption;
    QPushButton *m_suggestion;
    QPushButton *m_value;
    QPushButton *m_back;
};

} // namespace quorvel
