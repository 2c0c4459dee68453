#pragma once

#include "common/Expected.h"

#include <QString>

#include <chrono>

namespace quorvel {

// Tries a model file in a process of its own before Quorvel loads it: the
// checker program ("quorvel-model-check", installed beside "quorvel") reads the
// file, checks its structure, loads it as the given kind of model and runs it
// once. A file that crashes or hangs the model libraries then takes down only
// the checker, and the file is refused. Holds only its settings; usable from
// any thread.
class ModelChecker {
public:
    enum class Kind { detector, classifier, strategy };

    static constexpr const char *kProgramName = "quorvel-model-check";
    // Loading and running a card model takes well under a second; a checker
    // still busy after this is taken to hang.
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};
    // A reason longer than this is cut; the checker's own texts are far shorter.
    static constexpr qsizetype kMaxReasonLength = 2000;

    // The checker beside the running executable, else the one this build made.
    static QString defaultProgram();
    // The checker's name for a kind: "detector", "classifier", "strategy".
    static QString kindName(Kind kind);

    explicit ModelChecker(QString program = defaultProgram(),
                          std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

    const QString &program() const { return m_program; }
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    // Nothing when the checker accepts the file within the time limit;
    // otherwise why not (its refusal, a crash, a hang, a checker that would
    // not start), for the person who picked the file.
    Expected<void> check(Kind kind, const QString &path) const;

private:
    QString m_program;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace quorvel
