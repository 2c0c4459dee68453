#pragma once

#include "datasettools/ToolWorker.h"
#include "datasettools/converter/ConverterState.h"

#include <QObject>

namespace quorvel {

// The Converter tab without its widgets: it owns the ConverterState, lists the
// chosen folder and runs the two exports on a worker, one at a time. While file
// work runs the build buttons are off and the running export reports how far it
// has come; its status line shows "Scanning…" and then the result.
class ConverterViewModel : public QObject {
    Q_OBJECT

public:
    enum class Job { none, listing, detection, classifier };

    explicit ConverterViewModel(QObject *parent = nullptr);

    const ConverterState &state() const { return m_state; }

    template <class T>
    void setOption(T ConverterState::*field, T value)
    {
        m_state.*field = std::move(value);
        emit changed();
    }
    // The crop minimums stay within 8…256 and the seed within 0…10000.
    void setMinCropWidth(qint64 pixels);
    void setMinCropHeight(qint64 pixels);
    void setSplitSeed(qint64 seed);
    // 0.5…0.95.
    void setTrainRatio(double ratio);

    // A folder the user chose: kept, and its manifests listed (off the GUI thread).
    void chooseFolder(const QString &folder);
    void buildCreateMLJSON();
    void buildClassifierDataset();

    bool canBuildCreateML() const;
    bool canBuildClassifier() const;
    // "100%" while Only Train is on, else the train ratio as a whole percentage.
    QString ratioText() const;

    Job runningJob() const { return m_job; }
    bool isBusy() const { return m_worker.isBusy(); }
    // Manifests done and total of the running job.
    int progressDone() const { return m_progressDone; }
    int progressTotal() const { return m_progressTotal; }

signals:
    void changed();

private:
    void start(Job job);

    ConverterState m_state;
    ToolWorker m_worker;
    Job m_job = Job::none;
    int m_progressDone = 0;
    int m_progressTotal = 0;
};

} // namespace quorvel
