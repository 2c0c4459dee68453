#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

// One entry of a guide bullet list: a small dot beside the first line of a text
// that wraps onto as many lines as it needs.
class BulletRow : public QWidget {
    Q_OBJECT

public:
    explicit BulletRow(const QString &text, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
};

} // namespace quorvel
