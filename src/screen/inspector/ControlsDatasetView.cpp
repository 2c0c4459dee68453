/*
 * Shows the dataset capture settings and asks the owner for changes; clicks do not alter the
 * stored state, which moves only through the setters. The interval is kept as given, while its
 * text and the two step buttons work from the same rounded, limited number, so a step always
 * starts from what the user sees. Whether the Auto and Capture buttons can be pressed depends on
 * three flags that two setters share, and both setters finish in updateAvailability.
 */
#include "screen/inspector/ControlsDatasetView.h"

#include "widgets/style/SymbolGlyph.h"
#include "widgets/style/InspectorStyle.h"
#include "screen/inspector/RectToggle.h"
#include "widgets/style/AppStyle.h"
#include "widgets/controls/Divider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

int ControlsDatasetView::shownInterval(double seconds)
{
    // NaN would pass through min and max unchanged, and converting it to int is undefined, so it
    // is caught first and shown as the minimum.
    if (std::isnan(seconds))
        return kMinInterval;
    // Limiting before the conversion also handles infinities: positive gives the maximum, negative
    // the minimum.
    const double held = std::max(std::min(seconds, double(kMaxInterval)), double(kMinInterval));
    return static_cast<int>(std::round(held)); // halves away from zero
}

double ControlsDatasetView::decreasedInterval(double seconds)
{
    // Steps from the shown number, not the raw one: 4.6 reads as 5, so with 4 and 5 inside the
    // limits the result is 4 rather than 3.6. At the minimum it returns the minimum again.
    return std::clamp(shownInterval(seconds) - 1, kMinInterval, kMaxInterval);
}

double ControlsDatasetView::increasedInterval(double seconds)
{
    // The same rule upwards: 4.6 reads as 5 and goes to 6 if the maximum allows it. At the maximum
    // the value stays put.
    return std::clamp(shownInterval(seconds) + 1, kMinInterval, kMaxInterval);
}

ControlsDatasetView::ControlsDatasetView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("datasetControls"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(AppStyle::plainLabel(QStringLiteral("Dataset"), AppStyle::headline(), QColor(), this));

    const QColor ink = palette().color(QPalette::ButtonText);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_auto = new QPushButton(QStringLiteral("Auto"), this);
    m_auto->setObjectName(QStringLiteral("autoCaptureButton"));
    auto *stepper = new QHBoxLayout;
    stepper->setSpacing(6);
    m_decrease = new QToolButton(this);
    m_decrease->setObjectName(QStringLiteral("intervalDecreaseButton"));
    m_decrease->setIcon(SymbolGlyph::icon(QStringLiteral("minus.circle"), ink));
    m_decrease->setToolTip(QStringLiteral("Decrease interval"));
    m_decrease->setAccessibleName(QStringLiteral("Decrease interval"));
    m_intervalText = AppStyle::plainLabel(QString(), AppStyle::monospacedDigits(AppStyle::caption()),
                                              QColor(), this);
    m_intervalText->setObjectName(QStringLiteral("intervalText"));
    m_increase = new QToolButton(this);
    m_increase->setObjectName(QStringLiteral("intervalIncreaseButton"));
    m_increase->setIcon(SymbolGlyph::icon(QStringLiteral("plus.circle"), ink));
    m_increase->setToolTip(QStringLiteral("Increase interval"));
    m_increase->setAccessibleName(QStringLiteral("Increase interval"));
    stepper->addWidget(m_decrease);
    stepper->addWidget(m_intervalText);
    stepper->addWidget(m_increase);
    m_captureOnce = new QToolButton(this);
    m_captureOnce->setObjectName(QStringLiteral("captureOnceButton"));
    m_captureOnce->setIcon(SymbolGlyph::icon(QStringLiteral("camera.on.rectangle"), ink));
    m_captureOnce->setToolTip(QStringLiteral("Capture"));
    m_captureOnce->setAccessibleName(QStringLiteral("Capture"));
    row->addWidget(m_auto);
    row->addLayout(stepper);
    // The stretch takes the spare width, keeping Auto and the interval on the left and the single
    // capture button at the right edge.
    row->addStretch(1);
    row->addWidget(m_captureOnce);
    layout->addLayout(row);

    auto *dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(0, 4, 0, 4);
    dividerBox->addWidget(new Divider(Qt::Horizontal, this));
    layout->addLayout(dividerBox);

    auto *switches = new QHBoxLayout;
    switches->setSpacing(8);
    m_usesML = new RectToggle(QStringLiteral("Use ML models"), QStringLiteral("cpu"),
                              QStringLiteral("If enabled, the manifest is populated with the results of the selected "
                                             "models."),
                              this);
    m_usesML->setObjectName(QStringLiteral("datasetUsesMLToggle"));
    m_cardCrops = new RectToggle(QStringLiteral("Save card crops"), QStringLiteral("camera.viewfinder"),
                                 QStringLiteral("Save PNG card crops and write their references/hashes into the "
                                                "manifest for training."),
                                 this);
    m_cardCrops->setObjectName(QStringLiteral("saveCardCropsToggle"));
    // Equal stretch lets the two switches share the row's width evenly where their size limits
    // allow.
    switches->addWidget(m_usesML, 1);
    switches->addWidget(m_cardCrops, 1);
    layout->addLayout(switches);

    // Auto is asked to toggle without saying to which state; its icon and colour change when the
    // owner answers with setAutoCaptureEnabled.
    connect(m_auto, &QPushButton::clicked, this, &ControlsDatasetView::toggleAutoRequested);
    connect(m_captureOnce, &QToolButton::clicked, this, &ControlsDatasetView::captureOnceRequested);
    // m_interval is read at the time of the click and not changed here. The owner has to pass the
    // new value to setAutoCaptureInterval, or the next click asks for the same number again. At a
    // limit the click still emits, with the limit itself.
    connect(m_decrease, &QToolButton::clicked, this,
            [this] { emit autoCaptureIntervalChangeRequested(decreasedInterval(m_interval)); });
    connect(m_increase, &QToolButton::clicked, this,
            [this] { emit autoCaptureIntervalChangeRequested(increasedInterval(m_interval)); });
    connect(m_usesML, &RectToggle::isOnChangeRequested, this, &ControlsDatasetView::datasetUsesMLChangeRequested);
    connect(m_cardCrops, &RectToggle::isOnChangeRequested, this, &ControlsDatasetView::saveCardCropsChangeRequested);

    // Gives every control a defined look before the owner's first call. This first line also runs
    // updateAvailability, which matters because setSnapshotAvailability returns early when its
    // values equal the initial flags.
    setAutoCaptureEnabled(false);
    setAutoCaptureInterval(m_interval);
    setDatasetUsesML(true);
    setSaveCardCrops(true);
}

void ControlsDatasetView::setAutoCaptureEnabled(bool enabled)
{
    m_autoOn = enabled;
    const QString symbol = enabled ? QStringLiteral("stop.circle") : QStringLiteral("play.circle");
    m_auto->setIcon(SymbolGlyph::icon(symbol, Qt::white));
    // The symbol's name is kept as a property because it cannot be read back from the icon.
    m_auto->setProperty("symbol", symbol);
    // Has to come before the disabled rule, which is appended to whatever style sheet the button
    // carries after this call.
    InspectorStyle::makeProminent(m_auto, enabled ? AppStyle::red() : AppStyle::accent());
    // A disabled Auto must not look like one that can be pressed.
    m_auto->setStyleSheet(m_auto->styleSheet()
                          + QStringLiteral("QPushButton:disabled { background-color: palette(button);"
                                           " color: palette(placeholder-text); }"));
    // The on state also decides whether Auto may be pressed, so a change here has to refresh the
    // buttons even when the two availability flags stay the same.
    updateAvailability();
}

void ControlsDatasetView::setSnapshotAvailability(bool canSave, bool canAutoCapture)
{
    // Asked on every preview frame: the buttons change only when this does.
    if (canSave == m_canSave && canAutoCapture == m_canAutoCapture)
        return;
    // Both flags are stored before the refresh, since updateAvailability reads them together and
    // would otherwise mix an old value with a new one.
    m_canSave = canSave;
    m_canAutoCapture = canAutoCapture;
    updateAvailability();
}

QString ControlsDatasetView::noFrameHelp()
{
    // Replaces the Capture button's usual tooltip while it is disabled, to say why it cannot be
    // pressed.
    return QStringLiteral("Capture: there is no frame to save yet. Start capture first.");
}

QString ControlsDatasetView::autoNeedsCaptureHelp()
{
    // For Auto when it is off and cannot be started, which is when the button is disabled.
    return QStringLiteral("Auto-capture saves snapshots while capture runs. Start capture first.");
}

QString ControlsDatasetView::autoWaitsHelp()
{
    // For Auto when it is on without capture running; the button stays enabled in that state.
    return QStringLiteral("Auto-capture is on and waits for capture: snapshots are saved once frames arrive.");
}

void ControlsDatasetView::updateAvailability()
{
    m_captureOnce->setEnabled(m_canSave);
    m_captureOnce->setToolTip(m_canSave ? QStringLiteral("Capture") : noFrameHelp());
    // Once on, Auto stays pressable even if capture has stopped, because otherwise the user could
    // not switch it off until capture ran again.
    m_auto->setEnabled(m_autoOn || m_canAutoCapture);
    // Availability is tested first, so when auto-capture can run there is no tooltip, on or off.
    // Without it, an active Auto says that it waits and an inactive one says what it needs.
    m_auto->setToolTip(m_canAutoCapture ? QString() : m_autoOn ? autoWaitsHelp() : autoNeedsCaptureHelp());
}

void ControlsDatasetView::setAutoCaptureInterval(double seconds)
{
    // The raw value is kept and only the text is rounded: 2.5 reads "3 sec" if 3 is within the
    // limits, while m_interval remains 2.5.
    m_interval = seconds;
    m_intervalText->setText(QString::number(shownInterval(seconds)) + QStringLiteral(" sec"));
}

void ControlsDatasetView::setDatasetUsesML(bool value)
{
    // The switch itself holds this state; the view keeps no second copy here that could drift from
    // it.
    m_usesML->setOn(value);
}

void ControlsDatasetView::setSaveCardCrops(bool value)
{
    m_cardCrops->setOn(value);
}

} // namespace quorvel
