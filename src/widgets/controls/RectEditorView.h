#pragma once

#include "recognition/types/Rect.h"

#include <QSizeF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLineEdit;

namespace quorvel {

// Edits one normalised rectangle by numbers: x, y, width and height, each with a
// field and minus/plus steps of 0.005. After every edit the rectangle is grown
// to the minimum size and pushed back inside its container. The editor keeps no
// copy: it reads the rectangle when it refreshes and writes straight back.
class RectEditorView : public QWidget {
    Q_OBJECT
public:
    enum Component { x, y, width, height };
    static constexpr double kStep = 0.005;

    using Reader = std::function<Rect()>;
    using Writer = std::function<void(const Rect &)>;
    using ContainerReader = std::function<std::optional<Rect>()>;

    // Grows the rectangle to `minSize`, moves it inside the container's far and
    // then near edges, cuts its size to what fits, and limits every number to
    // 0…1 (non-finite numbers become 0). No container: the unit square.
    static Rect clamped(const Rect &rect, const std::optional<Rect> &container, QSizeF minSize);
    // A typed number: the user's locale, 0…1; none when it does not read.
    static std::optional<double> parseField(const QString &text);
    static QString formatField(double value);

    RectEditorView(QString label, Reader read, Writer write, ContainerReader container, QSizeF minSize,
                   QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    QLineEdit *field(Component component) const { return m_fields[component]; }
    // Shows the rectangle as it is now; a field being typed in keeps its text.
    void refresh();

    // What the fields and buttons do, public so tests drive them as the user would.
    // Returns whether the text was taken (otherwise the field shows the value again).
    bool commitField(Component component, const QString &text);
    void step(Component component, int direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeComponent(Component component, double value);

    QString m_label;
    Reader m_read;
    Writer m_write;
    ContainerReader m_container;
    QSizeF m_minSize;
    std::array<QLineEdit *, 4> m_fields{};
};

} // namespace quorvel
