/*
 * Holds the Combiner tab's state and runs its merges. combine() checks the inputs, asks refusal()
 * whether the result's place is acceptable, then hands a job to m_worker that calls
 * ClassifierMerge or DetectorMerge. The outcome comes back into the status line, with errors
 * worded by failureText(). Changes to progress, busy state and status are announced through
 * changed().
 */
#include "datasettools/combiner/CombinerViewModel.h"

#include "common/PlainFolder.h"
#include "datasettools/DatasetFiles.h"
#include "datasettools/StagedFolder.h"
#include "datasettools/combiner/ClassifierMerge.h"
#include "datasettools/combiner/DetectorMerge.h"
#include "datasettools/converter/ClassifierExport.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

// Spaces and tabs only, as the enable rule trims.
QString trimmedBlanks(const QString &text)
{
    // For a space, a tab, "abc" and a space, start stops at 2 and end at 5, leaving "abc". Text of
    // blanks alone makes the two meet and gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    while (end > start && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
        --end;
    return text.mid(start, end - start);
}

// The folder as the file system knows it, links resolved where they exist.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    // Empty when the path does not exist. The parent is then resolved and the missing name put
    // back: if /data/link leads to /real, /data/link/new becomes /real/new.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not there yet: resolve the part that exists.
    return QDir(realPath(info.absolutePath())).filePath(info.fileName());
}

// A plain text comparison, so both paths should have been through realPath(). The slash is added
// so that /a/data2 does not count as inside /a/data; a root path already ends in one.
bool isSameOrInside(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// The nearest folder of the path that exists.
QString existingAncestor(QString path)
{
    // Climbs one parent at a time. A root is its own parent, so the comparison below ends the loop
    // there even if the root does not exist.
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

} // namespace

CombinerViewModel::CombinerViewModel(QObject *parent) : QObject(parent)
{
    // The total is ignored: the classifier merge reports it as 0, so only the number done is kept.
    connect(&m_worker, &ToolWorker::progressed, this, [this](int done, int) {
        m_progressDone = done;
        emit changed();
    });
    // canCombine() depends on whether the worker is busy, so a busy change has to be announced as
    // well.
    connect(&m_worker, &ToolWorker::busyChanged, this, &CombinerViewModel::changed);
}

// Tells only whether the fields are filled and the worker is free. Whether the result may go where
// it points is decided by refusal() when combine() runs.
bool CombinerViewModel::canCombine() const
{
    return m_state.inputA && m_state.inputB && m_state.outputFolder && !trimmedBlanks(m_state.outputName).isEmpty() &&
           !m_worker.isBusy();
}

std::optional<QString> CombinerViewModel::resultFolder() const
{
    // Trimmed the same way as in combine(), so both arrive at the same folder.
    const QString name = m_state.outputName.trimmed();
    if (!m_state.outputFolder || name.isEmpty())
        return std::nullopt;
    return QDir(*m_state.outputFolder).filePath(name);
}

// Returns the status text that explains why the merge may not start, or none when it may. The name
// is checked first because the later checks join it to the output folder, and a name with more
// than one part could lead out of it.
std::optional<QString> CombinerViewModel::refusal(CombinerTarget target, const QString &inputA, const QString &inputB,
                                                  const QString &outputFolder, const QString &name)
{
    if (!ClassifierExport::isFolderName(name))
        return QStringLiteral("Failed: The result name “%1” must be a single folder name.").arg(name);
    // A link in the result's place would carry the merge elsewhere.
    if (QFileInfo(QDir(outputFolder).filePath(name)).isSymLink())
        return QStringLiteral("Failed: ") + PlainFolder::linkError(QDir(outputFolder).filePath(name));
    // Result and inputs are both resolved through links before they are compared, so an input
    // reached by another route is still recognised. The result need not exist yet.
    const QString result = realPath(QDir(outputFolder).filePath(name));
    for (const QString &input : {inputA, inputB}) {
        const QString real = realPath(input);
        // Nesting is refused both ways: a result inside an input would be written into the folder
        // being read, and an input inside the result would lie in the folder being written.
        if (isSameOrInside(result, real) || isSameOrInside(real, result))
            return QStringLiteral("Failed: The result folder “%1” must lie apart from the input “%2”.")
                .arg(QDir::toNativeSeparators(result), QDir::toNativeSeparators(input));
    }
    // A classifier result is a new dataset: merged into an old one, a picture
    // could be there twice or in both splits.
    if (target == CombinerTarget::cardClassifier)
        if (const std::optional<QString> taken = StagedFolder::occupied(result, name))
            return QStringLiteral("Failed: ") + *taken;
    // Empty for the classifier, which skips the check. A detector result folder may already exist:
    // one holding only annotations/player_zones.json does not stop a board merge, which looks for
    // board_cards.json.
    const QString annotations = CombinerTargets::annotationsFileName(target);
    if (!annotations.isEmpty() &&
        DatasetFiles::exists(QDir(result).filePath(QStringLiteral("annotations/") + annotations)))
        return QStringLiteral("Failed: “%1” already holds annotations/%2; choose a new result name.")
            .arg(name, annotations);
    return std::nullopt;
}

QString CombinerViewModel::failureText(const QString &error, const QString &outputFolder)
{
    // The folder is looked at first, so one that is gone or cannot be written gives the access
    // message whatever the error said. Otherwise the error's own text decides.
    const QFileInfo folder(outputFolder);
    if (!folder.exists() || !QFileInfo(existingAncestor(outputFolder)).isWritable())
        return QStringLiteral("Failed: No permission to write into “%1”. Please allow access to the folder and try again.")
            .arg(DatasetFiles::folderName(outputFolder));
    if (error.contains(QStringLiteral("Permission denied")))
        return QStringLiteral("Failed: Permission denied for “%1”.").arg(QDir::toNativeSeparators(outputFolder));
    return QStringLiteral("Failed: ") + error;
}

// Runs the checks and sets the status at once, then leaves the merge to the worker. A call with a
// missing field, or while a merge is running, does nothing.
void CombinerViewModel::combine()
{
    if (!m_state.inputA || !m_state.inputB || !m_state.outputFolder || m_worker.isBusy())
        return;
    const QString name = m_state.outputName.trimmed();
    // trimmed() removes all white space, while canCombine() strips only spaces and tabs, so a name
    // made of a line break passes there and stops here.
    if (name.isEmpty())
        return;
    // Copies for the job, so that edits to m_state during the merge do not change what it works
    // on.
    const CombinerTarget target = m_state.target;
    const QString inputA = *m_state.inputA;
    const QString inputB = *m_state.inputB;
    const QString outputFolder = *m_state.outputFolder;
    if (const std::optional<QString> refused = refusal(target, inputA, inputB, outputFolder, name)) {
        m_state.status = *refused;
        emit changed();
        return;
    }
    const QString result = QDir(outputFolder).filePath(name);
    const bool deduplicate = m_state.deduplicateClassifierByHash;
    m_state.status = target == CombinerTarget::cardClassifier ? QStringLiteral("Scanning classifier datasets…")
                                                              : QStringLiteral("Scanning inputs…");
    // Reset before the start, so the last run's count is not shown until the first report.
    m_progressDone = 0;
    // The first function is the job and uses only its captured copies; the second receives the
    // outcome and is the one that touches m_state.
    m_worker.run(
        [=](ToolProgress &progress) -> Expected<QString> {
            // The result lies beneath the chosen folder and is reached without
            // following a link: one there, or inside a result folder already
            // there, would carry the merge's files elsewhere.
            const PlainFolder chosen(outputFolder);
            if (Expected<void> plain = chosen.expectNoLinks(name); !plain)
                return makeError(plain.error());
            // The classifier merge makes its result folder whole, when it is complete.
            if (target == CombinerTarget::cardClassifier)
                return ClassifierMerge::run({inputA, inputB}, result, deduplicate, progress);
            // Comes after the classifier's return: DetectorMerge is given a folder that is already
            // made, while ClassifierMerge builds its own beside the result and moves it into
            // place.
            if (Expected<void> made = chosen.makeFolders(name); !made)
                return makeError(made.error());
            return DetectorMerge::run({inputA, inputB}, result, CombinerTargets::annotationsFileName(target), progress);
        },
        [this, outputFolder](Expected<QString> done) {
            // Errors from the job have no "Failed: " prefix yet; failureText() adds it. Texts from
            // refusal() already have it and are shown as they are.
            m_state.status = done ? *done : failureText(done.error(), outputFolder);
            emit changed();
        });
}

} // namespace quorvel
