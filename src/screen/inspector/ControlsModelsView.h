#pragma once

#include "session/ModelValidity.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace quorvel {

class AdvancedToggleButton;
class ElidedLabel;
class StatusDot;

// The inspector's "Models" card: the four model slots (player areas, board
// cards, card classifier, tabular strategy), each with its file, labels and
// validity dot, a pick button and a reset button; under a centred Advanced
// button, the eight recognition thresholds as sliders, each label opening a
// help popover with the recommended value. It shows what its owner sets and
// reports the user's actions; only the Advanced section's open state is its
// own ("PokerLog.modelsAdvancedCollapsed").
class ControlsModelsView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAdvancedCollapsedKey = QStringLiteral("PokerLog.modelsAdvancedCollapsed");

    // One slot as shown. While `busy` an install or reset of the slot is under
    // way and its buttons are disabled, so operations of a slot never overlap.
    // While `loading` the models are being read again: the slot says so in
    // place of its file name.
    struct Slot {
        std::optional<QString> fileName;
        QStringList labels;
        ModelValidity validity = ModelValidity::unknown;
        bool busy = false;
        bool loading = false;
        // Why the slot holds no model although it names a file; shown in
        // place of the labels.
        std::optional<QString> problem;
    };
    static inline const QString kLoadingText = QStringLiteral("Loading…");

    // One threshold row's fixed description.
    struct Threshold {
        QString name; // the coordinator property and settings key suffix
        QString label;
        QString group;
        double minimum;
        double maximum;
        double recommended;
        QString info;
    };
    // The eight rows in display order.
    static const std::array<Threshold, 8> &thresholds();
    static const QStringList &slotTitles();
    static const QStringList &slotSymbols();

    // "labels: a, b, …" of the first eight labels; empty without labels.
    static QString labelsText(const QStringList &labels);
    // "Valid", "Partial", "Invalid", "Unknown".
    static QString validityText(ModelValidity validity);
    static QColor validityColor(ModelValidity validity);
    // A threshold value with two decimals.
    static QString valueText(double value);

    explicit ControlsModelsView(QWidget *parent = nullptr);

    // Slot 0 player-areas detector, 1 board-cards detector, 2 classifier, 3 strategy.
    void setSlot(int index, const Slot &slot);
    const Slot &slotAt(int index) const { return m_slots.at(index); }
    void setThresholdValue(const QString &name, double value);
    double thresholdValue(const QString &name) const;

    bool isAdvancedCollapsed() const { return m_advancedCollapsed; }
    void setAdvancedCollapsed(bool collapsed);
    // Whether the help popover of a threshold is shown.
    bool isInfoShown(const QString &name) const;
    QWidget *infoPopover(const QString &name) const;

signals:
    void pickRequested(int slot);
    void resetRequested(int slot);
    void thresholdChangeRequested(const QString &name, double value);

private:
    struct SlotRow {
        QPushButton *pick = nullptr;
        ElidedLabel *fileName = nullptr;
        StatusDot *dot = nullptr;
        QToolButton *reset = nullptr;
        QLabel *labels = nullptr;
    };
    struct ThresholdRow {
        QHBoxLayout *layout = nullptr;
        QToolButton *label = nullptr;
        QSlider *slider = nullptr;
        QLabel *value = nullptr;
        QFrame *popover = nullptr;
        double current = 0;
    };

    QWidget *buildSlotRow(int index);
    QWidget *buildThresholdRow(int index, QWidget *parent);
    QFrame *buildPopover(const Threshold &threshold);
    void toggleInfo(int index);
    int thresholdIndex(const QString &name) const;

    std::array<Slot, 4> m_slots;
    std::array<SlotRow, 4> m_slotRows;
    std::array<ThresholdRow, 8> m_thresholdRows;
    bool m_advancedCollapsed = true;
    AdvancedToggleButton *m_advancedButton = nullptr;
    QWidget *m_advanced = nullptr;
};

} // namespace quorvel
