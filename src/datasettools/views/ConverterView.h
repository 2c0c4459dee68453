#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace quorvel {

class ConverterViewModel;
class ElidedLabel;
class PillLabel;

// The Converter tab: choose a recorded dataset folder, set the options of the
// two exports and run them; each export shows its progress while it runs and its
// result in its status line.
class ConverterView : public QWidget {
    Q_OBJECT

public:
    explicit ConverterView(QWidget *parent = nullptr);

    ConverterViewModel *model() const { return m_model; }

    // Opens the folder dialog (modal) and hands a chosen folder to the model.
    void chooseFolder();

private:
    QWidget *datasetCard();
    QWidget *detectionOptionsCard();
    QWidget *detectionBuildCard();
    QWidget *classifierOptionsCard();
    QWidget *classifierBuildCard();
    void refresh();

    ConverterViewModel *m_model;
    QPushButton *m_chooseFolder = nullptr;
    ElidedLabel *m_folderPath = nullptr;
    QLabel *m_manifestCount = nullptr;
    QCheckBox *m_playerZones = nullptr;
    QCheckBox *m_boardCards = nullptr;
    QPushButton *m_buildDetection = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_detectionProgress = nullptr;
    QCheckBox *m_buildClassifier = nullptr;
    QLineEdit *m_outputName = nullptr;
    QCheckBox *m_useSavedCrops = nullptr;
    QCheckBox *m_rebuildIfMissing = nullptr;
    QSpinBox *m_minWidth = nullptr;
    QSpinBox *m_minHeight = nullptr;
    QCheckBox *m_deduplicate = nullptr;
    QCheckBox *m_onlyTrain = nullptr;
    QSlider *m_trainRatio = nullptr;
    QLabel *m_ratioText = nullptr;
    QSpinBox *m_seed = nullptr;
    QPushButton *m_buildClassifierButton = nullptr;
    QLabel *m_classifierStatus = nullptr;
    QProgressBar *m_classifierProgress = nullptr;
};

} // namespace quorvel
