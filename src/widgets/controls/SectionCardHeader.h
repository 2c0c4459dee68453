#pragma once

#include <QAbstractButton>

class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

// The header button that opens and closes a section card: a symbol and a title
// on a rounded gray plate that is darker while the card is open.
class SectionCardHeader : public QAbstractButton {
    Q_OBJECT
public:
    SectionCardHeader(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    // The frame every section card starts from: a column without margins whose
    // first row holds the header and a stretch; the card adds its own controls to
    // the right end of that row and its body below it.
    struct SectionLayout {
        QVBoxLayout *column;
        QHBoxLayout *headerRow;
        SectionCardHeader *header;
    };
    static SectionLayout createSectionLayout(QWidget *section, const QString &symbol, const QString &title,
                                             const QString &headerObjectName);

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
