/*
 * Runs the checker program on one model file and turns the way it ended into either acceptance or
 * a sentence for the user. check blocks its thread throughout: it starts the process, waits for it
 * within the time limit, then reads crash, exit code and output in that order. Each call has a
 * process of its own, so calls share no changing state.
 */
#include "services/models/ModelChecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace quorvel {

namespace {

// Starting a program takes milliseconds; this only bounds a stuck exec.
constexpr int kStartTimeoutMs = 10000;

// Three significant digits without trailing zeros: 30000 ms reads "30" and 1500 ms reads "1.5".
QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0, 'g', 3);
}

} // namespace

QString ModelChecker::defaultProgram()
{
    // applicationDirPath needs an application object; without one only the build path is left.
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kProgramName));
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    // Tests and benchmarks run from elsewhere in the build tree.
    return QStringLiteral(QUORVEL_MODEL_CHECKER_BUILD_PATH);
}

QString ModelChecker::kindName(Kind kind)
{
    switch (kind) {
    case Kind::detector: return QStringLiteral("detector");
    case Kind::classifier: return QStringLiteral("classifier");
    case Kind::strategy: return QStringLiteral("strategy");
    }
    return QString();
}

ModelChecker::ModelChecker(QString program, std::chrono::milliseconds timeLimit)
    : m_program(std::move(program)), m_timeLimit(timeLimit)
{
}

Expected<void> ModelChecker::check(Kind kind, const QString &path) const
{
    QProcess process;
    process.setProgram(m_program);
    // Arguments go to the program as a list without a shell, so spaces or quotes in the path need
    // no escaping.
    process.setArguments({kindName(kind), path});
    process.setStandardInputFile(QProcess::nullDevice());
    // The libraries' own chatter is of no use to the user; the reason comes on stdout.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(kStartTimeoutMs))
        return makeError(QStringLiteral("the model checker %1 could not be started (%2).")
                             .arg(m_program, process.errorString()));
    if (!process.waitForFinished(int(m_timeLimit.count()))) {
        process.kill();
        // Killing only asks for the end; this wait lets the process go before its QProcess is
        // destroyed.
        process.waitForFinished(kStartTimeoutMs);
        return makeError(QStringLiteral("the model checker did not finish with it within %1 s, so loading it "
                                        "would hang Quorvel.")
                             .arg(seconds(m_timeLimit)));
    }
    // Tested before the exit code, which means nothing after a crash.
    if (process.exitStatus() == QProcess::CrashExit)
        return makeError(QStringLiteral("it crashed the model checker, so loading it would crash Quorvel."));
    if (process.exitCode() == 0)
        return {};
    QString reason = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // The mark is added after the cut, so a shortened reason has 2001 characters.
    if (reason.size() > kMaxReasonLength)
        reason = reason.left(kMaxReasonLength) + QStringLiteral("…");
    // Exit code 1 with a text is a refusal whose text is passed on. Code 1 without a text, or any
    // other non-zero code, counts as a failure of the checker itself.
    if (process.exitCode() == 1 && !reason.isEmpty())
        return makeError(reason);
    return makeError(QStringLiteral("the model checker failed (exit code %1).").arg(process.exitCode()));
}

} // namespace quorvel
