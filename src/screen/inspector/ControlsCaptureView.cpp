/*
 * Shows the capture settings its owner hands in and turns the user's actions into request signals.
 * The setters store the value as given and then move the widgets with their signals blocked, so an
 * update from the owner never returns as a request. The sliders hold values to their range while
 * the labels show the stored ones. The displays, the selected id and the width slider's range
 * depend on each other, so setDisplays leads to setSelectedDisplayID, then updateWidthRange, then
 * setTargetWidth.
 */
#include "screen/inspector/ControlsCaptureView.h"

#include "widgets/controls/AdvancedToggleButton.h"
#include "widgets/style/SymbolGlyph.h"
#include "widgets/style/InspectorStyle.h"
#include "widgets/style/AppStyle.h"
#include "widgets/controls/Divider.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// A header row (title, space, value) over a full-width slider, in the caption font.
QWidget *sliderBlock(const QString &title, QSlider *slider, QLabel *value, QWidget *parent)
{
    // The slider and value label arrive without a parent; being placed in this block gives them
    // one, which then owns them.
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(AppStyle::plainLabel(title, AppStyle::caption(), QColor(), block));
    header->addStretch(1);
    value->setFont(AppStyle::monospacedDigits(AppStyle::caption()));
    AppStyle::setTextColor(value, AppStyle::secondary());
    header->addWidget(value);
    layout->addLayout(header);
    slider->setParent(block);
    layout->addWidget(slider);
    return block;
}

} // namespace

QString ControlsCaptureView::wholeNumberText(double value)
{
    // Beyond ±2^63 a whole number cannot be shown exactly: the dash says so.
    constexpr double kLimit = 9.2e18;
    // The check must come before the cast, because converting NaN, an infinity or a number too
    // large for long long is undefined. NaN needs the isfinite test, since it compares false with
    // the limit.
    if (!std::isfinite(value) || std::fabs(value) >= kLimit)
        return QStringLiteral("—");
    // Drops the fraction instead of rounding: 29.97 reads "29".
    return QString::number(static_cast<long long>(std::trunc(value)));
}

QString ControlsCaptureView::displayTitle(const CaptureDisplay &display)
{
    return display.title();
}

ControlsCaptureView::ControlsCaptureView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("captureControls"));
    // Read before the widgets exist, so the section is built in the state the user last left it.
    m_advancedCollapsed = InspectorStyle::advancedCollapsed(kAdvancedCollapsedKey);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(AppStyle::plainLabel(QStringLiteral("Capture"), AppStyle::headline(), QColor(), this));

    // Source row.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("captureToggleButton"));
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("displayPicker"));
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("refreshDisplaysButton"));
    m_refresh->setIcon(SymbolGlyph::icon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    // The shortcut clicks the button, so Ctrl+R takes the same path to refreshSourcesRequested as
    // the mouse.
    m_refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    row->addWidget(m_toggle);
    row->addWidget(m_picker, 1);
    row->addWidget(m_refresh);
    layout->addLayout(row);

    // Space without modifiers starts and stops capture. Qt would give up on a
    // Space shortcut whenever a focused button also takes Space, so the one
    // shortcut lives here and hands the key to a focused control first.
    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setObjectName(QStringLiteral("captureSpaceShortcut"));
    // Works wherever the focus is in the window, not just inside this card, which is why
    // spaceShortcut has to look at what is focused.
    space->setContext(Qt::WindowShortcut);
    connect(space, &QShortcut::activated, this, &ControlsCaptureView::spaceShortcut);

    // Advanced toggle row, centred.
    m_advancedButton = AdvancedToggleButton::addCentredRow(layout, this, QStringLiteral("captureAdvancedButton"));

    // Advanced section.
    m_advanced = new QWidget(this);
    m_advanced->setObjectName(QStringLiteral("captureAdvancedSection"));
    auto *advanced = new QVBoxLayout(m_advanced);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(10);
    auto *dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(0, 6, 0, 6);
    dividerBox->addWidget(new Divider(Qt::Horizontal, m_advanced));
    advanced->addLayout(dividerBox);
    m_fpsSlider = new QSlider(Qt::Horizontal);
    m_fpsSlider->setObjectName(QStringLiteral("fpsSlider"));
    m_fpsSlider->setRange(kFpsMin, kFpsMax);
    m_fpsSlider->setSingleStep(1);
    m_fpsSlider->setPageStep(5);
    m_fpsValue = new QLabel;
    m_fpsValue->setObjectName(QStringLiteral("fpsValue"));
    m_fpsValue->setTextFormat(Qt::PlainText);
    advanced->addWidget(sliderBlock(QStringLiteral("FPS"), m_fpsSlider, m_fpsValue, m_advanced));
    // The width slider moves in steps of 80 px: position i is 640 + 80 i, the
    // last position the display's own width.
    m_widthSlider = new QSlider(Qt::Horizontal);
    m_widthSlider->setObjectName(QStringLiteral("targetWidthSlider"));
    // Starts with 17 positions, 0 to 16, for 640 to 1920. updateWidthRange raises the maximum when
    // the selected display is wider.
    m_widthSlider->setRange(0, (kWidthMax - kWidthMin) / kWidthStep);
    m_widthSlider->setSingleStep(1);
    m_widthSlider->setPageStep(2);
    m_widthValue = new QLabel;
    m_widthValue->setObjectName(QStringLiteral("targetWidthValue"));
    m_widthValue->setTextFormat(Qt::PlainText);
    advanced->addWidget(sliderBlock(QStringLiteral("Width"), m_widthSlider, m_widthValue, m_advanced));
    auto *note = AppStyle::plainLabel(QStringLiteral("Applied on next start"), AppStyle::caption2(),
                                          AppStyle::secondary(), m_advanced);
    note->setObjectName(QStringLiteral("captureAdvancedNote"));
    advanced->addWidget(note);
    layout->addWidget(m_advanced);

    connect(m_toggle, &QPushButton::clicked, this, &ControlsCaptureView::toggleCaptureRequested);
    connect(m_refresh, &QToolButton::clicked, this, &ControlsCaptureView::refreshSourcesRequested);
    // activated fires only for a user's choice, so filling the list or setting the index from code
    // requests nothing. The id is read back as quint32, the type setDisplays stored.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            emit selectedDisplayIDChangeRequested(m_picker->itemData(index).value<quint32>());
    });
    // This is the one place that writes the setting; calling setAdvancedCollapsed directly changes
    // the view alone. The flag is flipped first, so the new state is what gets saved.
    connect(m_advancedButton, &QAbstractButton::clicked, this, [this] {
        setAdvancedCollapsed(!m_advancedCollapsed);
        InspectorStyle::setAdvancedCollapsed(kAdvancedCollapsedKey, m_advancedCollapsed);
    });
    connect(m_fpsSlider, &QSlider::valueChanged, this, [this](int value) { emit fpsChangeRequested(value); });
    // The last step can be shorter than 80 px, so its width is cut to the maximum. With a 2256 px
    // display, position 21 would be 640 + 1680 = 2320 and is sent as 2256.
    connect(m_widthSlider, &QSlider::valueChanged, this,
            [this](int position) { emit targetWidthChangeRequested(std::min(kWidthMin + kWidthStep * position, m_widthMax)); });

    m_advancedButton->setCollapsed(m_advancedCollapsed);
    m_advanced->setVisible(!m_advancedCollapsed);
    // The starting values go through the setters so that button, sliders and labels agree with the
    // fields before the owner sets anything.
    setCapturing(false);
    setFps(m_fps);
    setTargetWidth(m_targetWidth);
}

void ControlsCaptureView::setCapturing(bool capturing)
{
    m_capturing = capturing;
    m_toggle->setText(capturing ? QStringLiteral("Stop") : QStringLiteral("Play"));
    m_toggle->setIcon(SymbolGlyph::icon(capturing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"),
                                           Qt::white));
    // Keeps the symbol's name on the button as text, since the icon itself holds only the drawn
    // picture.
    m_toggle->setProperty("symbol", capturing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
    InspectorStyle::makeProminent(m_toggle, capturing ? InspectorStyle::green() : AppStyle::accent());
}

void ControlsCaptureView::setDisplays(const std::vector<CaptureDisplay> &displays)
{
    m_displays = displays;
    // Clearing and refilling move the current index on their own; listeners must not take those
    // moves for a choice.
    const QSignalBlocker block(m_picker);
    m_picker->clear();
    for (const CaptureDisplay &display : m_displays)
        m_picker->addItem(displayTitle(display), QVariant::fromValue<quint32>(display.id));
    // Finds the kept selection again in the new list. If its display is gone the picker shows
    // nothing, but m_selected stays, so the display is chosen again when a later list contains it.
    setSelectedDisplayID(m_selected);
}

int ControlsCaptureView::widthMaxFor(int displayWidth)
{
    // An unknown width of 0 gives 1920, 2560 stays 2560, and anything above 7680 is held there.
    return std::clamp(displayWidth, kWidthMax, kWidthLimit);
}

void ControlsCaptureView::updateWidthRange()
{
    // Stays 0 when nothing is selected, the id is not in the list or its frame is not valid; the
    // range then ends at 1920.
    int displayWidth = 0;
    for (const CaptureDisplay &display : m_displays) {
        if (m_selected && display.id == *m_selected && display.frame.isValid())
            displayWidth = display.frame.width();
    }
    m_widthMax = widthMaxFor(displayWidth);
    // Lowering the maximum can push the slider down, and unblocked that would be sent out as a
    // width the user never asked for.
    const QSignalBlocker block(m_widthSlider);
    // Rounds up so that a leftover part of a step gets its own position: 2256 - 640 = 1616 is 20.2
    // steps, which makes the maximum 21.
    m_widthSlider->setMaximum((m_widthMax - kWidthMin + kWidthStep - 1) / kWidthStep);
    // Places the slider again from the stored width, which a narrower display does not reduce:
    // 2560 sits at the top of a 1920 range and returns to its own position once a 2560 px display
    // is selected. Needs m_widthMax and the slider's maximum set first.
    setTargetWidth(m_targetWidth);
}

void ControlsCaptureView::setSelectedDisplayID(std::optional<quint32> id)
{
    m_selected = id;
    // With no id the loop is skipped and -1 clears the choice. If two entries shared an id, the
    // later one would be shown.
    int current = -1;
    for (int i = 0; id && i < m_picker->count(); ++i)
        if (m_picker->itemData(i).value<quint32>() == *id)
            current = i;
    // A selection that matches no entry shows no choice.
    const QSignalBlocker block(m_picker);
    m_picker->setCurrentIndex(current);
    updateWidthRange();
}

void ControlsCaptureView::setFps(double fps)
{
    // Stored unclamped, so 120 shows "120" while the slider rests at 60. A value that is not
    // finite leaves the slider where it was and shows the dash.
    m_fps = fps;
    if (std::isfinite(fps)) {
        const QSignalBlocker block(m_fpsSlider);
        m_fpsSlider->setValue(static_cast<int>(std::lround(std::clamp(fps, double(kFpsMin), double(kFpsMax)))));
    }
    updateValueLabels();
}

void ControlsCaptureView::setTargetWidth(double width)
{
    m_targetWidth = width;
    if (std::isfinite(width)) {
        const double shown = std::clamp(width, double(kWidthMin), double(m_widthMax));
        // The top is handled apart because rounding can miss a short last step: 2256 of 2256 is
        // 20.2 steps and would round to 20, not to the maximum of 21. Other widths go to the
        // nearest step, so 1300 lands on 8, the position for 1280, while the label still says
        // 1300.
        const int position = shown >= m_widthMax ? m_widthSlider->maximum()
                                                 : static_cast<int>(std::lround((shown - kWidthMin) / kWidthStep));
        const QSignalBlocker block(m_widthSlider);
        m_widthSlider->setValue(std::min(position, m_widthSlider->maximum()));
    }
    updateValueLabels();
}

void ControlsCaptureView::setAdvancedCollapsed(bool collapsed)
{
    m_advancedCollapsed = collapsed;
    m_advancedButton->setCollapsed(collapsed);
    m_advanced->setVisible(!collapsed);
}

void ControlsCaptureView::updateValueLabels()
{
    m_fpsValue->setText(wholeNumberText(m_fps));
    const QString width = wholeNumberText(m_targetWidth);
    // The dash stands alone, without a unit.
    m_widthValue->setText(width == QStringLiteral("—") ? width : width + QStringLiteral(" px"));
}

void ControlsCaptureView::spaceShortcut()
{
    // May be null when nothing has the focus; both casts then give null and Space toggles capture.
    QWidget *focus = QApplication::focusWidget();
    // A focused button anywhere in the window gets the key as a click. The toggle is left out
    // because Space already means the same for it, and it goes straight to the signal below.
    if (auto *button = qobject_cast<QAbstractButton *>(focus); button && button != m_toggle) {
        button->animateClick();
        return;
    }
    // A focused combo box opens its list, as Space would do without the shortcut.
    if (auto *combo = qobject_cast<QComboBox *>(focus)) {
        combo->showPopup();
        return;
    }
    emit toggleCaptureRequested();
}

} // namespace quorvel
