#include "screen/inspector/ControlsLiveExportView.h"

#include "widgets/style/InspectorStyle.h"
#include "screen/inspector/LiveExportURLField.h"
#include "widgets/style/AppStyle.h"
#include "widgets/controls/StatusDot.h"
#include "widgets/controls/ToggleSwitch.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

QString ControlsLiveExportView::periodText(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9.2e18)
        return QStringLiteral("— s");
    return QString::number(static_cast<long long>(std::trunc(seconds))) + QStringLiteral(" s");
}

ControlsLiveExportView::ControlsLiveExportView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("liveExportControls"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(AppStyle::plainLabel(QStringLiteral("Live Export"), AppStyle::headline(), QColor(), this));
    header->addStretch(1);
    m_switch = new ToggleSwitch(this);
    m_switch->setObjectName(QStringLiteral("liveExportSwitch"));
    m_switch->setAccessibleName(QStringLiteral("Live export"));
    header->addWidget(m_switch);
    layout->addLayout(header);

    auto *urlBox = new QVBoxLayout;
    urlBox->setSpacing(6);
    urlBox->addWidget(AppStyle::plainLabel(QStringLiteral("Destination URL"), AppStyle::subheadline(),
                                               AppStyle::secondary(), this));
    m_url = new LiveExportURLField(this);
    m_url->setObjectName(QStringLiteral("liveExportURLField"));
    m_url->setPlaceholderText(kPlaceholder);
    urlBox->addWidget(m_url);
    layout->addLayout(urlBox);

    auto *periodRow = new QHBoxLayout;
    periodRow->setSpacing(12);
    auto *periodBox = new QVBoxLayout;
    periodBox->addWidget(AppStyle::plainLabel(QStringLiteral("Period (seconds)"), AppStyle::subheadline(),
                                                  AppStyle::secondary(), this));
    auto *sliderRow = new QHBoxLayout;
    m_period = new QSlider(Qt::Horizontal, this);
    m_period->setObjectName(QStringLiteral("liveExportPeriodSlider"));
    m_period->setRange(1, 60);
    m_period->setSingleStep(1);
    m_period->setPageStep(5);
    m_period->setMinimumWidth(80);
    m_period->setMaximumWidth(180);
    m_periodText = AppStyle::plainLabel(QString(), AppStyle::monospacedDigits(font()), QColor(), this);
    m_periodText->setObjectName(QStringLiteral("liveExportPeriodText"));
    m_periodText->setFixedWidth(m_periodText->fontMetrics().horizontalAdvance(QStringLiteral("60 s")) + 6);
    m_periodText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliderRow->addWidget(m_period);
    sliderRow->addWidget(m_periodText);
    periodBox->addLayout(sliderRow);
    periodRow->addLayout(periodBox);
    periodRow->addStretch(1);
    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("liveExportApplyButton"));
    periodRow->addWidget(m_apply, 0, Qt::AlignBottom);
    layout->addLayout(periodRow);

    auto *statusRow = new QHBoxLayout;
    m_dot = new StatusDot(8, this);
    m_dot->setObjectName(QStringLiteral("liveExportStatusDot"));
    m_status = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::secondary(), this);
    m_status->setObjectName(QStringLiteral("liveExportStatusText"));
    statusRow->addWidget(m_dot);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    layout->addLayout(statusRow);

    m_error = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::red(), this);
    m_error->setObjectName(QStringLiteral("liveExportError"));
    m_error->setWordWrap(true);
    // At most two lines of the message.
    m_error->setMaximumHeight(QFontMetrics(m_error->font()).lineSpacing() * 2 + 2);
    m_error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_error->hide();
    layout->addWidget(m_error);
    auto *summary = AppStyle::plainLabel(QStringLiteral("Sends current table state as JSON via HTTP POST."),
                                         AppStyle::caption(), AppStyle::secondary(), this);
    summary->setWordWrap(true);
    layout->addWidget(summary);

    connect(m_switch, &QCheckBox::clicked, this, [this](bool checked) { emit enabledChangeRequested(checked); });
    connect(m_url, &LiveExportURLField::fullTextEdited, this, [this](const QString &text) {
        emit urlStringChangeRequested(text);
        updateApply();
    });
    connect(m_url, &QLineEdit::returnPressed, this, &ControlsLiveExportView::applyRequested);
    connect(m_period, &QSlider::valueChanged, this, [this](int value) { emit intervalChangeRequested(value); });
    connect(m_apply, &QPushButton::clicked, this, &ControlsLiveExportView::applyRequested);

    setEnabledValue(false);
    setIntervalSeconds(m_interval);
    updateApply();
}

void ControlsLiveExportView::setEnabledValue(bool enabled)
{
    m_enabled = enabled;
    m_switch->setChecked(enabled);
    m_switch->setToolTip(enabled ? QStringLiteral("Disable live export") : QStringLiteral("Enable live export"));
    m_apply->setText(enabled ? QStringLiteral("Apply") : QStringLiteral("Save"));
    updateStatus();
}

void ControlsLiveExportView::setUrlString(const QString &url)
{
    m_url->setFullText(url);
    updateApply();
}

void ControlsLiveExportView::setIntervalSeconds(double seconds)
{
    m_interval = seconds;
    if (std::isfinite(seconds)) {
        const QSignalBlocker block(m_period);
        m_period->setValue(static_cast<int>(std::clamp(std::trunc(seconds), 1.0, 60.0)));
    }
    m_periodText->setText(periodText(seconds));
}

void ControlsLiveExportView::setRunning(bool running)
{
    m_running = running;
    updateStatus();
}

void ControlsLiveExportView::setLastError(const std::optional<QString> &error)
{
    m_error->setText(error.value_or(QString()));
    m_error->setToolTip(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

QString ControlsLiveExportView::statusText() const
{
    return m_status->text();
}

void ControlsLiveExportView::updateStatus()
{
    const bool streaming = isStreaming(m_running, m_enabled);
    m_dot->setColor(streaming ? InspectorStyle::green() : AppStyle::gray(0.5));
    m_status->setText(streaming ? QStringLiteral("Streaming") : QStringLiteral("Idle"));
}

void ControlsLiveExportView::updateApply()
{
    m_apply->setEnabled(!m_url->fullText().trimmed().isEmpty());
}

} // namespace quorvel
