#pragma once

#include "datasettools/ToolWorker.h"
#include "datasettools/combiner/CombinerState.h"

#include <QObject>

namespace quorvel {

// The Combiner tab without its widgets: it owns the CombinerState, checks the
// choices before a merge (the result must be a new folder apart from both
// inputs), makes the result folder and runs the target's merge on a worker.
class CombinerViewModel : public QObject {
    Q_OBJECT

public:
    explicit CombinerViewModel(QObject *parent = nullptr);

    const CombinerState &state() const { return m_state; }

    template <class T>
    void setOption(T CombinerState::*field, T value)
    {
        m_state.*field = std::move(value);
        emit changed();
    }

    // Both inputs and the output folder chosen, a name that is not blank after
    // trimming spaces and tabs, and no merge running.
    bool canCombine() const;
    // The result folder a merge would make now: the output folder and the name
    // trimmed of white space; none while a choice is missing.
    std::optional<QString> resultFolder() const;
    // Checks the choices, then merges on the worker: "Scanning…" and then the
    // merge's result, or a text that starts "Failed: ".
    void combine();

    bool isBusy() const { return m_worker.isBusy(); }
    int progressDone() const { return m_progressDone; }

    // Why a result folder may not be used, or nothing: it is (or lies inside,
    // or holds) an input, a classifier result folder already holds anything,
    // a detector result would replace an annotations file, or the name is not
    // one folder name.
    static std::optional<QString> refusal(CombinerTarget target, const QString &inputA, const QString &inputB,
                                          const QString &outputFolder, const QString &name);
    // The failure text for an error that stopped a merge: a note about writing
    // into the output folder when it is missing or not writable, "Permission
    // denied" for a refused access, else the error itself.
    static QString failureText(const QString &error, const QString &outputFolder);

signals:
    void changed();

private:
    CombinerState m_state;
    ToolWorker m_worker;
    int m_progressDone = 0;
};

} // namespace quorvel
