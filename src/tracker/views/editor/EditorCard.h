#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// The plates of the session editor: a card (radius 14, faint gray fill and
// outline, padding 12, a headline title) and a field row (radius 10, the title
// in small secondary text over its control, padding 10 above and below, 6 at the
// sides).
class EditorCard : public QWidget {
    Q_OBJECT
public:
    enum class Kind { card, fieldRow };

    // A card with `title` in the headline font and `spacing` between its items.
    EditorCard(const QString &title, int spacing, QWidget *parent = nullptr);
    // A field row: `title` over `field`, the field centred.
    EditorCard(const QString &title, QWidget *field, QWidget *parent = nullptr);

    QVBoxLayout *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    QVBoxLayout *m_body;
};

} // namespace quorvel
