/*
 * Keeps the state of the converter tab and runs its three jobs, listing manifests and the two
 * exports, on one shared worker. A job starts only while the worker is idle. It gets copies of
 * what it needs, and its result is put into m_state by a second callback that also clears m_job.
 * Setters bring values into range before storing them, and changed() tells the view to read
 * everything again.
 */
#include "datasettools/converter/ConverterViewModel.h"

#include "annotator/files/ManifestFolder.h"
#include "common/Numbers.h"
#include "datasettools/converter/ClassifierExport.h"
#include "datasettools/converter/DetectionExport.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

ConverterViewModel::ConverterViewModel(QObject *parent) : QObject(parent)
{
    connect(&m_worker, &ToolWorker::progressed, this, [this](int done, int total) {
        m_progressDone = done;
        m_progressTotal = total;
        emit changed();
    });
    // The buttons follow the worker: off while it runs, on once the result is in.
    connect(&m_worker, &ToolWorker::busyChanged, this, &ConverterViewModel::changed);
}

// Out-of-range input is moved to the nearest limit, not refused: 3 becomes 8 and 300 becomes 256.
void ConverterViewModel::setMinCropWidth(qint64 pixels) { setOption(&ConverterState::minCropWidth, std::clamp<qint64>(pixels, 8, 256)); }

void ConverterViewModel::setMinCropHeight(qint64 pixels)
{
    setOption(&ConverterState::minCropHeight, std::clamp<qint64>(pixels, 8, 256));
}

void ConverterViewModel::setSplitSeed(qint64 seed) { setOption(&ConverterState::splitSeed, std::clamp<qint64>(seed, 0, 10000)); }

void ConverterViewModel::setTrainRatio(double ratio)
{
    // Infinity and NaN are ignored and the old ratio stays. NaN has to be caught here because
    // std::clamp would hand it through. Finite values are limited, so 0.2 becomes 0.5.
    if (std::isfinite(ratio))
        setOption(&ConverterState::trainRatio, std::clamp(ratio, 0.5, 0.95));
}

// Marks which job is running and clears the progress of the one before. Its changed() also
// announces what the caller has just set in m_state, such as the "Scanning…" text.
void ConverterViewModel::start(Job job)
{
    m_job = job;
    m_progressDone = 0;
    m_progressTotal = 0;
    emit changed();
}

void ConverterViewModel::chooseFolder(const QString &folder)
{
    if (m_worker.isBusy())
        return;
    m_state.datasetFolder = folder;
    // Emptied at once, so the old folder's manifests are not paired with the new folder while the
    // listing runs.
    m_state.manifests.clear();
    const bool started = m_worker.run([folder](ToolProgress &) { return ManifestFolder::listManifests(folder); },
                                      [this, folder](QStringList manifests) {
                                          m_job = Job::none;
                                          // The list is taken only if its folder is still the
                                          // chosen one; otherwise it is dropped.
                                          if (m_state.datasetFolder == folder)
                                              m_state.manifests = std::move(manifests);
                                          emit changed();
                                      });
    // The job is marked only if the worker accepted it.
    if (started)
        start(Job::listing);
}

void ConverterViewModel::buildCreateMLJSON()
{
    if (!m_state.datasetFolder || m_worker.isBusy())
        return;
    // A copy of the choices as they are now, which the worker's function captures by value.
    // Changing an option during the export does not affect it.
    const DetectionExport::Options options{*m_state.datasetFolder, m_state.manifests, m_state.includePlayerZones,
                                           m_state.includeBoardCards};
    m_state.status = QStringLiteral("Scanning…");
    m_worker.run([options](ToolProgress &progress) { return DetectionExport::run(options, progress); },
                 [this](QString result) {
                     m_job = Job::none;
                     m_state.status = std::move(result);
                     emit changed();
                 });
    start(Job::detection);
}

void ConverterViewModel::buildClassifierDataset()
{
    // Tests just the folder and the worker. That there are manifests and that
    // buildClassifierDataset is on is checked by canBuildClassifier(), which a caller should ask
    // first.
    if (!m_state.datasetFolder || m_worker.isBusy())
        return;
    ClassifierExport::Options options;
    options.datasetFolder = *m_state.datasetFolder;
    options.manifests = m_state.manifests;
    options.useSavedCrops = m_state.useSavedCrops;
    options.rebuildIfMissing = m_state.rebuildIfMissing;
    options.minCropWidth = m_state.minCropWidth;
    options.minCropHeight = m_state.minCropHeight;
    options.deduplicateByHash = m_state.deduplicateByHash;
    options.trainRatio = m_state.trainRatio;
    options.splitSeed = m_state.splitSeed;
    options.outputFolderName = m_state.classifierOutputFolderName;
    options.onlyTrain = m_state.onlyTrain;
    m_state.classifierStatus = QStringLiteral("Scanning…");
    m_worker.run([options](ToolProgress &progress) { return ClassifierExport::run(options, progress); },
                 [this](QString result) {
                     m_job = Job::none;
                     m_state.classifierStatus = std::move(result);
                     emit changed();
                 });
    // Called after the status is set, so a single changed() shows the text, the job and the
    // cleared progress together.
    start(Job::classifier);
}

bool ConverterViewModel::canBuildCreateML() const
{
    return m_state.datasetFolder && !m_state.manifests.isEmpty() && !m_worker.isBusy();
}

// Needs all that the other export needs, plus its own switch.
bool ConverterViewModel::canBuildClassifier() const { return canBuildCreateML() && m_state.buildClassifierDataset; }

QString ConverterViewModel::ratioText() const
{
    // With onlyTrain the stored ratio has no effect on the export, so it is not shown, but it is
    // kept for when the option is turned off. Otherwise 0.8 reads "80%".
    if (m_state.onlyTrain)
        return QStringLiteral("100%");
    return Numbers::formatFixed(m_state.trainRatio * 100, 0) + QLatin1Char('%');
}

} // namespace quorvel
