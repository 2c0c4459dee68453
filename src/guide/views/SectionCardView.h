#pragma once

#include <QFrame>

class QPushButton;

namespace quorvel {

// A card on the "Core Tabs" page: a symbol, a title, a description and an "Open
// section" button that asks the guide to show the card's topic.
class SectionCardView : public QFrame {
    Q_OBJECT

public:
    SectionCardView(const QString &symbol, const QString &title, const QString &description,
                    const QString &targetID, QWidget *parent = nullptr);

    QPushButton *openButton() const { return m_open; }

signals:
    void openSection(const QString &topicID);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_open;
};

} // namespace quorvel
