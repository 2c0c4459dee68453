#include "services/dataset/DatasetService.h"

#include "common/AtomicFile.h"
#include "recognition/engine/VisionOCRService.h"
#include "services/system/ServicesPaths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>
#include <QPromise>

#include <exception>
#include <map>
#include <utility>

namespace quorvel {

namespace {

const QString kDatasetFolderName = QStringLiteral("Quorvel_Dataset");
const QString kCropsFolder = QStringLiteral("CardsCrops");

// Everything one save needs, copied on the GUI thread when the save is asked for,
// so the worker never touches the caller's state.
struct SaveJob {
    QImage frame;
    OCRROIConfig roi;
    bool usesML = false;
    bool saveCardCrops = false;
    OCRThresholds thresholds;
    DatasetActiveModels models;
    std::optional<QString> presetName;
    DatasetManifest::Meta meta;
    QString root;
    QDateTime moment;
};

// The four per-card lists of the board or of one seat, one entry per card box.
struct CardLists {
    explicit CardLists(std::size_t count)
        : labels(count), crops(count), hashes(count), suggested(count)
    {
    }
    OptionalStrings labels; // never filled here: labels are confirmed by a person
    OptionalStrings crops;
    OptionalStrings hashes;
    OptionalStrings suggested;
};

Expected<QString> makeFolder(const QString &path, const QString &what)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return makeError(QStringLiteral("Could not create the %1 %2: a file of that name is in the way.").arg(what, path));
    if (!QDir().mkpath(path))
        return makeError(QStringLiteral("Could not create the %1 %2: check that its parent folder exists and is writable.")
                             .arg(what, path));
    // Root ignores permissions, but everybody else learns here rather than from a
    // string of failed image writes.
    if (!QFileInfo(path).isWritable())
        return makeError(QStringLiteral("The %1 %2 is not writable.").arg(what, path));
    return path;
}

Expected<QString> locateDatasetFolder(const QString &root)
{
    if (!root.isEmpty())
        return makeFolder(QDir::cleanPath(QFileInfo(root).absoluteFilePath()), QStringLiteral("dataset folder"));
    const QString path = DatasetService::defaultRoot();
    if (path.isEmpty())
        return makeError(QStringLiteral("Could not locate the data folder: no writable data location is set for this user."));
    if (ServicesPaths::dataFolder(kDatasetFolderName).isEmpty()) {
        // The helper reports no reason; find one to show.
        Expected<QString> reason = makeFolder(path, QStringLiteral("dataset folder"));
        if (!reason)
            return reason;
        return makeError(QStringLiteral("Could not create the dataset folder %1.").arg(path));
    }
    return makeFolder(path, QStringLiteral("dataset folder"));
}

// One image, PNG, no extra properties, encoded in memory and then written
// atomically, so a failed write leaves no file that a manifest could name.
Expected<void> writePNG(const QImage &image, const QString &path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, writer.errorString()));
    return AtomicFile::write(path, bytes);
}

// What one snapshot put on disk so far. A snapshot without its manifest is no
// snapshot: unless kept, its own files go again (and the folders it made, once
// empty), so a failed save leaves nothing behind.
class SnapshotFiles {
public:
    SnapshotFiles() = default;
    SnapshotFiles(const SnapshotFiles &) = delete;
    SnapshotFiles &operator=(const SnapshotFiles &) = delete;
    ~SnapshotFiles()
    {
        if (m_kept)
            return;
        // Each was written here by an atomic rename; removing a path never
        // follows a link, and rmdir only takes empty folders.
        for (const QString &file : std::as_const(m_files))
            QFile::remove(file);
        for (auto folder = m_folders.crbegin(); folder != m_folders.crend(); ++folder)
            QDir().rmdir(*folder);
    }

    void addFile(const QString &path) { m_files << path; }
    // A folder this snapshot made (after its parents).
    void addFolder(const QString &path) { m_folders << path; }
    // Makes the folder with its missing parents, remembering those it made.
    void makeFolder(const QString &path)
    {
        QStringList missing;
        for (QString folder = QDir::cleanPath(path); !QFileInfo::exists(folder) && QFileInfo(folder).path() != folder;
             folder = QFileInfo(folder).path())
            missing.prepend(folder);
        QDir().mkpath(path);
        m_folders << missing;
    }
    void keep() { m_kept = true; }

private:
    QStringList m_files;
    QStringList m_folders; // parents before children
    bool m_kept = false;
};

// Cuts a region out of the frame and writes it. Returns the image as written, or
// nothing when the region is empty on this frame or the write failed (the
// failure is added to `failures`).
std::optional<QImage> writeRegion(const QImage &frame, const Rect &rect, const QString &path, QStringList &failures,
                                  SnapshotFiles &files)
{
    std::optional<QImage> region = VisionOCRService::cropNormalized(frame, rect);
    if (!region)
        return std::nullopt;
    if (Expected<void> written = writePNG(*region, path); !written) {
        failures << written.error();
        return std::nullopt;
    }
    files.addFile(path);
    return region;
}

// Cuts each card box out of its region image (the one written to disk: PNG is
// lossless, so this is the image a reader gets back) and writes it as
// `<prefix><K>.png` in `folder`. A card that yields no file keeps null entries;
// the numbers of the later files keep their places.
CardLists writeCards(const QImage &source, const std::vector<Rect> &rects, const QString &folder,
                     const QString &prefix, const QString &dayFolder,
                     const std::shared_ptr<const CardClassifierProtocol> &classifier, QStringList &failures,
                     SnapshotFiles &files)
{
    CardLists lists(rects.size());
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const std::optional<QImage> card = VisionOCRService::cropNormalized(source, rects[k]);
        if (!card)
            continue;
        const QString path = QDir(folder).filePath(prefix + QString::number(k + 1) + QStringLiteral(".png"));
        if (Expected<void> written = writePNG(*card, path); !written) {
            failures << written.error();
            continue;
        }
        files.addFile(path);
        lists.crops[k] = DatasetService::relativePath(dayFolder, path);
        lists.hashes[k] = DatasetService::sha256Hex(path);
        if (classifier)
            lists.suggested[k] = classifier->classify(*card).label;
    }
    return lists;
}

QString reserveStamp(const QString &dayFolder, const QString &base, std::size_t seatCount)
{
    QString stamp = base;
    for (int n = 2; DatasetService::isStampTaken(dayFolder, stamp, seatCount); ++n)
        stamp = base + QLatin1Char('-') + QString::number(n);
    return stamp;
}

Expected<DatasetSaveResult> writeSnapshot(const SaveJob &job)
{
    if (job.frame.isNull())
        return makeError(QStringLiteral("There is no frame to save."));

    Expected<QString> datasetFolder = locateDatasetFolder(job.root);
    if (!datasetFolder)
        return makeError(datasetFolder.error());
    SnapshotFiles files;
    const QString dayPath = QDir(*datasetFolder).filePath(DatasetService::dayFolderName(job.moment));
    const bool newDay = !QFileInfo::exists(dayPath);
    Expected<QString> dayFolder = makeFolder(dayPath, QStringLiteral("day folder"));
    if (!dayFolder)
        return makeError(dayFolder.error());
    if (newDay)
        files.addFolder(*dayFolder);
    const QDir day(*dayFolder);

    // Saves run one at a time, so nobody else takes this stamp before the
    // manifest below is written.
    const QString stamp = reserveStamp(*dayFolder, DatasetService::makeStamp(job.moment), job.roi.playerSlots.size());
    DatasetSaveResult result;
    result.dayFolderURL = *dayFolder;
    result.stamp = stamp;

    const std::optional<QImage> board = writeRegion(job.frame, job.roi.boardArea,
                                                    day.filePath(QStringLiteral("board_%1.png").arg(stamp)),
                                                    result.writeFailures, files);
    if (job.roi.blindsROI)
        writeRegion(job.frame, *job.roi.blindsROI, day.filePath(QStringLiteral("blinds_%1.png").arg(stamp)),
                    result.writeFailures, files);
    std::map<qint64, QImage> playerImages; // by seat number, only the images that were written
    for (std::size_t p = 0; p < job.roi.playerSlots.size(); ++p) {
        const qint64 seat = qint64(p) + 1;
        const QString path = day.filePath(QStringLiteral("player%1_%2.png").arg(QString::number(seat), stamp));
        if (std::optional<QImage> image =
                writeRegion(job.frame, job.roi.playerSlots[p].area, path, result.writeFailures, files))
            playerImages.emplace(seat, std::move(*image));
    }

    const VisionOCRService analysis(job.roi, job.usesML ? job.models.engineModels() : OCREngineModels{}, job.thresholds);
    DatasetManifest manifest = analysis.analyzeFrame(job.frame, job.presetName, job.meta);

    if (job.saveCardCrops) {
        // Failures are left to the writes into them, which report them per file.
        const QString playersFolder = day.filePath(QStringLiteral("%1/Players/%2").arg(kCropsFolder, stamp));
        const QString boardFolder = day.filePath(QStringLiteral("%1/Board/%2").arg(kCropsFolder, stamp));
        files.makeFolder(playersFolder);
        files.makeFolder(boardFolder);

        DatasetManifest::Table &table = manifest.table;
        if (table.boardCardsRects && board) {
            CardLists lists = writeCards(*board, *table.boardCardsRects, boardFolder, QStringLiteral("board_b"),
                                         *dayFolder, job.models.classifier, result.writeFailures, files);
            table.boardCardsLabels = std::move(lists.labels);
            table.boardCardsCrops = std::move(lists.crops);
            table.boardCardsHashes = std::move(lists.hashes);
            table.boardCardsSuggested = std::move(lists.suggested);
        }
        for (DatasetManifest::Player &player : manifest.players) {
            PlayerHypothesis &hypothesis = player.hypothesis;
            if (hypothesis.cardsRects.empty())
                continue;
            const auto image = playerImages.find(player.index);
            CardLists lists =
                image == playerImages.end()
                    ? CardLists(hypothesis.cardsRects.size())
                    : writeCards(image->second, hypothesis.cardsRects, playersFolder,
                                 QStringLiteral("player%1_c").arg(player.index), *dayFolder, job.models.classifier,
                                 result.writeFailures, files);
            hypothesis.cardsLabels = std::move(lists.labels);
            hypothesis.cardsCrops = std::move(lists.crops);
            hypothesis.cardsHashes = std::move(lists.hashes);
            hypothesis.cardsSuggested = std::move(lists.suggested);
        }
    }

    const QString manifestPath = day.filePath(QStringLiteral("manifest_%1.json").arg(stamp));
    if (Expected<void> written = manifest.write(manifestPath); !written)
        return makeError(written.error()); // and the snapshot's images go
    files.keep();
    result.manifestURL = manifestPath;
    return result;
}

} // namespace

DatasetService::DatasetService(QString root, Clock clock)
    : m_root(std::move(root)), m_clock(std::move(clock))
{
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("DatasetService"));
}

DatasetService::~DatasetService()
{
    m_worker.waitForDone();
}

QFuture<Expected<DatasetSaveResult>> DatasetService::save(const QImage &image, const OCRROIConfig &roi, bool usesML,
                                                          bool saveCardCrops, const OCRThresholds &thresholds,
                                                          const DatasetActiveModels &models,
                                                          const std::optional<QString> &presetName,
                                                          const DatasetManifest::Meta &meta)
{
    SaveJob job{image, roi, usesML, saveCardCrops, thresholds, models, presetName, meta, m_root,
                m_clock ? m_clock() : QDateTime::currentDateTime()};
    // A promise rather than QtConcurrent::run: a caller that waits on a
    // QtConcurrent future may have a save that has not started yet run on its own
    // thread, which on the GUI thread would freeze the window for the whole save.
    auto promise = std::make_shared<QPromise<Expected<DatasetSaveResult>>>();
    QFuture<Expected<DatasetSaveResult>> future = promise->future();
    promise->start();
    m_worker.start([promise, job = std::move(job)] {
        Expected<DatasetSaveResult> result = makeError(QString());
        try {
            result = writeSnapshot(job);
        } catch (const std::exception &error) {
            result = makeError(QStringLiteral("The snapshot could not be saved: %1").arg(QString::fromUtf8(error.what())));
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

QString DatasetService::defaultRoot()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(kDatasetFolderName);
}

QString DatasetService::dayFolderName(const QDateTime &moment)
{
    return moment.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString DatasetService::makeStamp(const QDateTime &moment)
{
    return moment.toLocalTime().time().toString(QStringLiteral("HH-mm-ss"));
}

QString DatasetService::relativePath(const QString &baseFolder, const QString &file)
{
    const QString base = QDir::cleanPath(QFileInfo(baseFolder).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    // Only whole components count: "/data/2025-01-3" is no folder of "/data/2025-01-31/x".
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (path.startsWith(prefix) && path.size() > prefix.size())
        return path.mid(prefix.size());
    return QFileInfo(path).fileName();
}

std::optional<QString> DatasetService::sha256Hex(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&input))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

bool DatasetService::isStampTaken(const QString &dayFolder, const QString &stamp, std::size_t seatCount)
{
    // Only the names this snapshot would write are looked at: a day of
    // auto-capture holds far too many files to list them on every save.
    const QDir day(dayFolder);
    const auto taken = [&](const QString &name) {
        const QFileInfo info(day.filePath(name));
        return info.exists() || info.isSymLink();
    };
    if (taken(QStringLiteral("manifest_%1.json").arg(stamp)) || taken(QStringLiteral("board_%1.png").arg(stamp))
        || taken(QStringLiteral("blinds_%1.png").arg(stamp))
        || taken(QStringLiteral("%1/Board/%2").arg(kCropsFolder, stamp))
        || taken(QStringLiteral("%1/Players/%2").arg(kCropsFolder, stamp)))
        return true;
    for (std::size_t seat = 1; seat <= seatCount; ++seat) {
        if (taken(QStringLiteral("player%1_%2.png").arg(QString::number(seat), stamp)))
            return true;
    }
    return false;
}

} // namespace quorvel
