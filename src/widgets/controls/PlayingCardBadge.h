#pragma once

#include "widgets/controls/PlayingCardBadgeParsed.h"

#include <QWidget>

namespace quorvel {

// The one drawing of a card label: a small rounded badge with the rank over the
// suit symbol, coloured by suit. A label is read again only when it changes, so
// redrawing an unchanged board costs nothing.
class PlayingCardBadge : public QWidget {
    Q_OBJECT
public:
    using Parsed = PlayingCardBadgeParsed;

    explicit PlayingCardBadge(const QString &raw = QString(), QWidget *parent = nullptr);

    const QString &raw() const { return m_raw; }
    void setRaw(const QString &raw);
    const Parsed &parsed() const { return m_parsed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_raw;
    Parsed m_parsed;
};

} // namespace quorvel
