#pragma once

#include "common/Expected.h"
#include "recognition/types/DatasetManifest.h"
#include "recognition/types/OCRROIConfig.h"
#include "recognition/types/OCRThresholds.h"
#include "services/dataset/DatasetActiveModels.h"
#include "services/dataset/DatasetSaveResult.h"

#include <QDateTime>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace quorvel {

// Turns one captured frame into one training snapshot on disk: PNG images of the
// configured regions, optionally one PNG per card box with its relative path,
// SHA-256 digest and classifier suggestion, and the JSON manifest of the snapshot
// analysis. Folders are "Quorvel_Dataset/<UTC date>/", file names carry a local
// "HH-mm-ss" stamp.
//
// Lives on the GUI thread, but no file or recognition work happens there: a save
// runs on the service's own single worker, so saves run one after another in the
// order they were asked for and never interleave. Two saves within one second get
// distinct stamps ("12-00-00", then "12-00-00-2", …): a snapshot never replaces a
// file of an earlier one.
class DatasetService {
public:
    using Clock = std::function<QDateTime()>;

    // `root` is the dataset folder; empty means the data folder's
    // "Quorvel_Dataset". `clock` gives the save's moment (the current time when
    // empty).
    explicit DatasetService(QString root = QString(), Clock clock = {});
    // Waits for the saves already asked for, so none is left half-written.
    ~DatasetService();

    DatasetService(const DatasetService &) = delete;
    DatasetService &operator=(const DatasetService &) = delete;

    // Starts a save and returns at once. The frame, the regions and the models
    // are taken as they are now; the folder, the stamp and the moment written into
    // the names come from the time of this call. The future finishes on the
    // service's worker thread: attach `.then(context, …)` to continue on the GUI
    // thread. The analysis gets the models only with `usesML`; the classifier
    // names every saved crop either way.
    QFuture<Expected<DatasetSaveResult>> save(const QImage &image, const OCRROIConfig &roi, bool usesML,
                                              bool saveCardCrops, const OCRThresholds &thresholds,
                                              const DatasetActiveModels &models,
                                              const std::optional<QString> &presetName,
                                              const DatasetManifest::Meta &meta);

    // Where saves go when no root is given: "Quorvel_Dataset" in the user's data
    // location, whether it exists yet or not; empty when there is no data
    // location. Nothing is made.
    static QString defaultRoot();
    // The day folder's name: the moment's UTC date, "yyyy-MM-dd".
    static QString dayFolderName(const QDateTime &moment);
    // The snapshot's stamp before any "-2" suffix: the moment's local time, "HH-mm-ss".
    static QString makeStamp(const QDateTime &moment);
    // The path of `file` relative to `baseFolder` ("CardsCrops/Board/12-00-00/board_b1.png"),
    // or the file's name when it does not lie inside the folder.
    static QString relativePath(const QString &baseFolder, const QString &file);
    // SHA-256 of the file's bytes as 64 lower-case hex digits, read in a stream;
    // absent when the file cannot be read.
    static std::optional<QString> sha256Hex(const QString &file);
    // Whether any name a snapshot with this stamp and this many seats would write
    // is already taken in the day folder.
    static bool isStampTaken(const QString &dayFolder, const QString &stamp, std::size_t seatCount);

private:
    const QString m_root;
    const Clock m_clock;
    // One thread: saves run in order and one at a time.
    QThreadPool m_worker;
};

} // namespace quorvel
