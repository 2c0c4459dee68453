/*
 * Builds four rows of minus button, field and plus button, and routes their edits through one
 * path: read the rectangle from the owner, change one number, clamp the whole, write it back, then
 * refresh the fields. Since the owner holds the only copy, refresh() has to be called when the
 * rectangle changes elsewhere. Clamping one number can move the others, which is why a refresh
 * covers all four fields.
 */
#include "widgets/controls/RectEditorView.h"

#include "widgets/controls/Plate.h"
#include "widgets/controls/StepButton.h"
#include "widgets/style/AppStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// NaN and infinities are caught first, as std::clamp would let NaN through.
double unit(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

double componentOf(const Rect &r, RectEditorView::Component c)
{
    switch (c) {
    case RectEditorView::x:
        return r.x;
    case RectEditorView::y:
        return r.y;
    case RectEditorView::width:
        return r.width;
    case RectEditorView::height:
        return r.height;
    }
    return 0;
}

void setComponent(Rect &r, RectEditorView::Component c, double value)
{
    switch (c) {
    case RectEditorView::x:
        r.x = value;
        break;
    case RectEditorView::y:
        r.y = value;
        break;
    case RectEditorView::width:
        r.width = value;
        break;
    case RectEditorView::height:
        r.height = value;
        break;
    }
}

} // namespace

// The size is settled first, as the position depends on it. In the unit square, x 0.9 with width
// 0.3 moves to x 0.7 and keeps its width.
Rect RectEditorView::clamped(const Rect &rect, const std::optional<Rect> &container, QSizeF minSize)
{
    const Rect k = container.value_or(Rect{0, 0, 1, 1});
    const double w = std::max(rect.width, minSize.width());
    const double h = std::max(rect.height, minSize.height());
    // The near edge is applied last and so wins when the rectangle is too big: width 1.5 asks for
    // x -0.5, gets 0, and the width is then cut to 1.
    const double x1 = std::max(k.minX(), std::min(rect.x, k.maxX() - w));
    const double y1 = std::max(k.minY(), std::min(rect.y, k.maxY() - h));
    return Rect{unit(x1), unit(y1), unit(std::min(k.maxX() - x1, w)), unit(std::min(k.maxY() - y1, h))};
}

// Numbers out of range are refused, not clamped: "1.2" gives none, and commitField() then puts the
// old value back.
std::optional<double> RectEditorView::parseField(const QString &text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 1)
        return std::nullopt;
    return value;
}

QString RectEditorView::formatField(double value)
{
    return QLocale().toString(value, 'f', 3);
}

// The callbacks are kept for the editor's lifetime, so what they refer to must outlive it. The
// reader already runs once in here, through refresh(). Editing needs both reader and writer; the
// container reader may be empty.
RectEditorView::RectEditorView(QString label, Reader read, Writer write, ContainerReader container, QSizeF minSize,
                               QWidget *parent)
    : QWidget(parent),
      m_label(std::move(label)),
      m_read(std::move(read)),
      m_write(std::move(write)),
      m_container(std::move(container)),
      m_minSize(minSize)
{
    setObjectName(QStringLiteral("rectEditor.") + m_label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString captions[] = {QStringLiteral("X position"), QStringLiteral("Y position"), QStringLiteral("Width"),
                                QStringLiteral("Height")};
    // These names and the captions above follow the order of Component, since the loop index is
    // cast to it and also picks the slot in m_fields.
    const char *names[] = {"x", "y", "width", "height"};
    for (int c = 0; c < 4; ++c) {
        const auto component = static_cast<Component>(c);
        auto *plate = new Plate(this);
        plate->setObjectName(QStringLiteral("rectRow"));
        auto *rowColumn = new QVBoxLayout(plate);
        rowColumn->setContentsMargins(8, 8, 8, 8);
        rowColumn->setSpacing(6);
        rowColumn->addWidget(AppStyle::plainLabel(captions[c], AppStyle::caption(), AppStyle::secondary()));
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *minus = new StepButton(StepButton::Direction::decrease, plate);
        minus->setObjectName(QStringLiteral("minus.") + QLatin1String(names[c]));
        auto *field = new QLineEdit(plate);
        field->setObjectName(QStringLiteral("field.") + QLatin1String(names[c]));
        field->setPlaceholderText(QStringLiteral("0.000"));
        field->setFixedWidth(68);
        // Lets eventFilter() see Escape before the field does.
        field->installEventFilter(this);
        auto *plus = new StepButton(StepButton::Direction::increase, plate);
        plus->setObjectName(QStringLiteral("plus.") + QLatin1String(names[c]));
        row->addWidget(minus);
        row->addWidget(field);
        row->addWidget(plus);
        row->addStretch(1);
        rowColumn->addLayout(row);
        column->addWidget(plate);
        m_fields[c] = field;
        connect(minus, &QToolButton::clicked, this, [this, component] { step(component, -1); });
        connect(plus, &QToolButton::clicked, this, [this, component] { step(component, +1); });
        // Qt sends this on Return and when the field loses focus, so leaving a field commits it as
        // well.
        connect(field, &QLineEdit::editingFinished, this,
                [this, component, field] { commitField(component, field->text()); });
    }
    refresh();
}

void RectEditorView::refresh()
{
    const Rect r = m_read ? m_read() : Rect{};
    for (int c = 0; c < 4; ++c) {
        // Both tests matter: a field that has focus but is untouched still follows the rectangle,
        // and only text being typed is spared.
        if (m_fields[c]->hasFocus() && m_fields[c]->isModified())
            continue;
        m_fields[c]->setText(formatField(componentOf(r, static_cast<Component>(c))));
        m_fields[c]->setModified(false);
    }
}

bool RectEditorView::commitField(Component component, const QString &text)
{
    const std::optional<double> value = parseField(text);
    // Has to come before the refreshes: the field usually still has focus, and while marked as
    // modified it would be skipped and go on showing refused or unclamped text.
    m_fields[component]->setModified(false);
    if (value)
        writeComponent(component, *value);
    refresh();
    return value.has_value();
}

void RectEditorView::step(Component component, int direction)
{
    const double current = componentOf(m_read(), component);
    // The step stops at the ends of the range: 0.998 goes up to 1, and 0.003 goes down to 0.
    const double next = direction < 0 ? std::max(0.0, current - kStep) : std::min(1.0, current + kStep);
    writeComponent(component, next);
    // Once more, as the step rule asks; the clamp is idempotent.
    m_write(clamped(m_read(), m_container ? m_container() : std::nullopt, m_minSize));
    refresh();
}

// Changing one number may shift another: in the unit square, setting width 0.5 at x 0.7 moves x to
// 0.5.
void RectEditorView::writeComponent(Component component, double value)
{
    Rect r = m_read();
    setComponent(r, component, value);
    m_write(clamped(r, m_container ? m_container() : std::nullopt, m_minSize));
}

bool RectEditorView::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in a field drops what was typed and shows the value again.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        for (QLineEdit *field : m_fields) {
            if (field == watched) {
                field->setModified(false);
                const Rect r = m_read();
                // The field's place in m_fields is its Component, so the index found picks the
                // number to show.
                const int c = static_cast<int>(std::find(m_fields.begin(), m_fields.end(), field) - m_fields.begin());
                field->setText(formatField(componentOf(r, static_cast<Component>(c))));
                // Consumes the key, so the field does not handle it too.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
