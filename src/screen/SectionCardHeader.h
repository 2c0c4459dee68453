#pragma once

#include <QAbstractButton>

namespace quorvel {

// The header button that opens and closes a section card: a symbol and a title
// on a rounded gray plate that is darker while the card is open.
class SectionCardHeader : public QAbstractButton {
    Q_OBJECT
public:
    SectionCardHeader(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString title() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_title;
    bool m_expanded = true;
};

} // namespace quorvel
