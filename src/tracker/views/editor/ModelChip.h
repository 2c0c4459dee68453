#pragma once

#include <QAbstractButton>

namespace quorvel {

// A used model name offered in the editor: a small capsule button that puts the
// name into the model field.
class ModelChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ModelChip(const QString &name, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

} // namespace quorvel
