/*
 * Cuts or loads one picture per labelled card and sorts the pictures into training and validation
 * folders by label. The free run() checks the output name, opens a staged folder, feeds the
 * manifests one by one to a Run object and publishes the folder after the last one.
 * Run::manifest() lists the cards of a manifest and take() decides the fate of each: label,
 * picture, size, duplicate, split, write. The sets of seen keys and chosen splits live in Run, so
 * they span all manifests of one export. The summary is built from its Tally once publishing has
 * succeeded.
 */
#include "datasettools/converter/ClassifierExport.h"

#include "annotator/cards/CardLabels.h"
#include "annotator/files/ImageFile.h"
#include "annotator/files/ManifestDocument.h"
#include "annotator/files/ManifestFolder.h"
#include "common/PlainFolder.h"
#include "datasettools/DatasetFiles.h"
#include "datasettools/StagedFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <map>

namespace quorvel::ClassifierExport {

namespace {

// These serve both as folder names and as the split values that splitForHash() returns and take()
// compares.
const QString kTraining = QStringLiteral("Training");
const QString kValidation = QStringLiteral("Validation");

// A candidate ends in exactly one place: one of the five skip counters or a label's count in train
// or validation. These therefore add up to totalCandidates after a finished manifest. A new way
// out of take() needs a counter of its own to keep that true.
struct Tally {
    int totalCandidates = 0;
    int invalidLabel = 0;
    int noImage = 0;
    int tooSmall = 0;
    int duplicate = 0;
    int writeFailed = 0;
    std::map<QString, int> train;
    std::map<QString, int> validation;
};

// One card of a manifest, as its lists hold it.
struct Card {
    // Refers into the manifest being read, so a Card must not outlive the ManifestDocument that
    // holds it.
    const Rect &rect;
    std::optional<QString> label;
    std::optional<QString> crop;
    std::optional<QString> hash;
};

// A crop with whole bytes per pixel. A cut of a 1-bit picture at an x that is
// no multiple of 8 keeps whatever bits lay in its rows' padding, which the PNG
// writer stores: the same card would get other bytes, another hash and maybe
// another split on every run.
QImage withWholeBytePixels(QImage crop)
{
    if (crop.depth() >= 8)
        return crop;
    if (crop.allGray())
        return crop.convertToFormat(QImage::Format_Grayscale8);
    return crop.convertToFormat(crop.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// The label, crop and hash lists run parallel to the rectangles but may be absent or shorter. An
// index past the end counts as "no value": with 5 rectangles and 3 labels, cards 3 and 4 have no
// label.
std::optional<QString> entry(const std::optional<OptionalStrings> &list, std::size_t i)
{
    if (!list || i >= list->size())
        return std::nullopt;
    return (*list)[i];
}

// Holds the options and the dataset by reference, so both must outlive it. One object serves the
// whole export, which is what lets a duplicate be found across manifests.
class Run {
public:
    Run(const Options &options, const PlainFolder &dataset, QString training, std::optional<QString> validation)
        : m_options(options), m_dataset(dataset), m_training(std::move(training)), m_validation(std::move(validation))
    {
    }

    Tally tally;

    // Error text when the run must stop.
    std::optional<QString> manifest(const QString &path)
    {
        Expected<ManifestDocument> document = ManifestDocument::read(path);
        if (!document)
            return std::nullopt; // skipped without a trace
        const DatasetManifest &manifest = document->manifest;
        const QString base = ManifestFolder::stamp(path);

        const DatasetManifest::Table &table = manifest.table;
        if (table.boardCardsRects && !table.boardCardsRects->empty()) {
            const std::vector<Rect> &rects = *table.boardCardsRects;
            // Counted before the cards are looked at, so skipped ones are included.
            tally.totalCandidates += int(rects.size());
            const QString image = ManifestFolder::boardImagePath(m_options.datasetFolder, base);
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const Card card{rects[i], entry(table.boardCardsLabels, i), entry(table.boardCardsCrops, i),
                                entry(table.boardCardsHashes, i)};
                // The fallback is the tail of a key for a card without a hash, and the next line
                // is the start of its file name. For base "S" and card 2 they are "_S_board_2" and
                // "b_S_2_". Base and index keep cards apart, and the "b_" or "p" in front keeps
                // board files apart from player files.
                const QString fallback = QStringLiteral("_%1_board_%2").arg(base, QString::number(i));
                const QString file = QStringLiteral("b_%1_%2_").arg(base, QString::number(i));
                if (auto error = take(card, image, fallback, file))
                    return error;
            }
        }
        for (const DatasetManifest::Player &player : manifest.players) {
            const PlayerHypothesis &hypothesis = player.hypothesis;
            if (hypothesis.cardsRects.empty())
                continue;
            tally.totalCandidates += int(hypothesis.cardsRects.size());
            // Uses the index stored with the player, not its position in the list, here and in the
            // names below.
            const QString image = ManifestFolder::playerImagePath(m_options.datasetFolder, player.index, base);
            for (std::size_t i = 0; i < hypothesis.cardsRects.size(); ++i) {
                const Card card{hypothesis.cardsRects[i], entry(hypothesis.cardsLabels, i),
                                entry(hypothesis.cardsCrops, i), entry(hypothesis.cardsHashes, i)};
                const QString fallback = QStringLiteral("_%1_p%2_%3").arg(base, QString::number(player.index), QString::number(i));
                const QString file = QStringLiteral("p%1_%2_%3_").arg(QString::number(player.index), base, QString::number(i));
                if (auto error = take(card, image, fallback, file))
                    return error;
            }
        }
        return std::nullopt;
    }

private:
    // Each outcome for a card is counted in the tally, not returned as an error, so one bad card
    // does not end the export. The order of the checks matters, because a card is counted under
    // the first one it fails.
    std::optional<QString> take(const Card &card, const QString &regionImage, const QString &fallbackTail,
                                const QString &filePrefix)
    {
        const QString label = normalizeCardLabel(card.label.value_or(QString()));
        if (!isValidCardLabel(label)) {
            ++tally.invalidLabel;
            return std::nullopt;
        }
        // A stored hash names files, so only a real digest counts; an empty or
        // malformed one is computed afresh.
        std::optional<QString> hash = card.hash;
        if (hash && !DatasetFiles::isSha256Hex(*hash))
            hash.reset();

        std::optional<QImage> crop;
        // The saved crop comes first. If its path is not accepted, or the file can't be read or
        // decoded, crop stays empty and the card falls through to the cut from the region picture.
        if (m_options.useSavedCrops && card.crop && !card.crop->isEmpty()) {
            if (const auto file = ManifestFolder::cropPath(m_options.datasetFolder, card.crop)) {
                if (Expected<QByteArray> bytes = m_dataset.readFile(*file, ImageFile::kMaxBytes)) {
                    if (std::optional<QImage> decoded = DatasetFiles::decodeImage(*bytes, ImageFile::kMaxPixels))
                        crop = withWholeBytePixels(std::move(*decoded));
                    // Hashes the file's own bytes, not the converted picture, and only once they
                    // have proved to be an image.
                    if (crop && !hash)
                        hash = DatasetFiles::sha256Hex(*bytes);
                }
            }
        }
        if (!crop && m_options.rebuildIfMissing) {
            if (const QImage *image = region(regionImage)) {
                const QRect pixels = cropRect(card.rect, image->size());
                if (!pixels.isEmpty()) {
                    // Converted before the hash is taken, because the hash covers the PNG encoding
                    // of exactly this picture.
                    crop = withWholeBytePixels(image->copy(pixels));
                    if (!hash) {
                        const QByteArray png = DatasetFiles::encodePNG(*crop);
                        // When encoding fails the hash stays unset and the key falls back to label
                        // and position.
                        if (!png.isEmpty())
                            hash = DatasetFiles::sha256Hex(png);
                    }
                }
            }
        }
        if (!crop) {
            ++tally.noImage;
            return std::nullopt;
        }
        // Measured on the real crop, so a saved file is held to the same limits as a fresh cut.
        // The limits themselves pass: with 16 by 16, a 16x16 crop is kept and a 15x40 one is not.
        // Coming before the duplicate check, a crop that is too small does not reserve its key.
        if (crop->width() < m_options.minCropWidth || crop->height() < m_options.minCropHeight) {
            ++tally.tooSmall;
            return std::nullopt;
        }
        // With a hash, equal pictures share a key wherever they occur. Without one the key names
        // the card's place, so such cards are not recognised as copies of each other.
        const QString key = hash ? *hash : label + fallbackTail;
        if (m_options.deduplicateByHash) {
            if (m_seen.contains(key)) {
                ++tally.duplicate;
                return std::nullopt;
            }
            m_seen.insert(key);
        }
        const QString split = m_options.onlyTrain ? kTraining : splitOf(key);
        // run() leaves the validation folder unset exactly when onlyTrain is on, and in that case
        // split is always kTraining.
        const QString splitFolder = split == kTraining || !m_validation ? m_training : *m_validation;
        const QString classFolder = QDir(splitFolder).filePath(label);
        // Eight characters of the key are enough here, since the prefix already tells cards apart.
        const QString name = filePrefix + key.left(8) + QStringLiteral(".png");
        const QByteArray png = DatasetFiles::encodePNG(*crop);
        // Only a crop that is on disk counts as written.
        if (png.isEmpty() || !m_dataset.makeFolders(classFolder)
            || !m_dataset.writeFile(QDir(classFolder).filePath(name), png, PlainFolder::Flush::unsynced)) {
            ++tally.writeFailed;
            return std::nullopt;
        }
        ++(split == kTraining ? tally.train : tally.validation)[label];
        return std::nullopt;
    }

    // Remembers the split per key. The same key can come back when duplicates are kept, and the
    // answer depends only on key, seed and ratio, which are fixed during a run.
    QString splitOf(const QString &key)
    {
        auto it = m_splitByKey.constFind(key);
        if (it != m_splitByKey.constEnd())
            return *it;
        const QString split = splitForHash(key, m_options.splitSeed, m_options.trainRatio);
        m_splitByKey.insert(key, split);
        return split;
    }

    // The region picture the cards are cut from. Cards come grouped by picture
    // (the board's, then each player's), so keeping only the last one decodes
    // each picture once while at most one decoded picture (up to
    // ImageFile::kMaxPixels) is held, however many seats a manifest has.
    const QImage *region(const QString &path)
    {
        // A failed read is kept as well, as a path with no image, so a missing picture is not
        // tried again for each of its cards.
        if (!m_region || m_region->first != path) {
            m_region.reset(); // freed before the next is decoded
            m_region.emplace(path, ImageFile::read(m_dataset, path));
        }
        // The pointer holds until region() is called with another path, which frees the picture.
        return m_region->second.has_value() ? &*m_region->second : nullptr;
    }

    const Options &m_options;
    const PlainFolder &m_dataset;
    QString m_training;
    std::optional<QString> m_validation;
    // Keys met so far, filled only while deduplicateByHash is on.
    QSet<QString> m_seen;
    QHash<QString, QString> m_splitByKey;
    std::optional<std::pair<QString, std::optional<QImage>>> m_region;
};

int sum(const std::map<QString, int> &counts)
{
    int total = 0;
    for (const auto &[label, count] : counts)
        total += count;
    return total;
}

} // namespace

bool isFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString splitForHash(const QString &key, qint64 seed, double trainRatio)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(key.toUtf8());
    // The seed is hashed as eight bytes in a fixed order, and the digest is read in a fixed order
    // too, so machines of either byte order choose the same split.
    const quint64 seedBits = qToLittleEndian(quint64(seed));
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&seedBits), sizeof seedBits));
    const QByteArray digest = hash.result();
    const quint64 value = qFromBigEndian<quint64>(digest.constData());
    // Gives 0.0000 to 0.9999 in steps of 0.0001. The comparison below is strict: with a ratio of
    // 0.8, bucket 0.7999 trains and 0.8000 validates. A ratio of 1 trains everything, and 0 trains
    // nothing.
    const double bucket = double(value % 10000) / 10000.0;
    return trainRatio > bucket ? kTraining : kValidation;
}

QRect cropRect(const Rect &rect, const QSize &size)
{
    if (!rect.isFinite() || size.isEmpty())
        return QRect();
    // The smaller edge is the start, so a rectangle with negative width or height works too: x 0.5
    // with width -0.2 starts at 0.3.
    const double x0 = std::min(rect.x, rect.x + rect.width) * size.width();
    const double y0 = std::min(rect.y, rect.y + rect.height) * size.height();
    const double x1 = x0 + std::abs(rect.width) * size.width();
    const double y1 = y0 + std::abs(rect.height) * size.height();
    // Clamp before converting, so huge values never reach integer maths.
    const auto clampX = [&](double v) { return std::clamp(v, 0.0, double(size.width())); };
    const auto clampY = [&](double v) { return std::clamp(v, 0.0, double(size.height())); };
    // Rounds outwards so that partly covered pixels are kept. For x 0.1 and width 0.25 on 101
    // pixels, the edges 10.1 and 35.35 become 10 and 36, which is 26 pixels wide.
    const int left = int(std::floor(clampX(x0)));
    const int top = int(std::floor(clampY(y0)));
    const int right = int(std::ceil(clampX(x1)));
    const int bottom = int(std::ceil(clampY(y1)));
    // A rectangle wholly outside the image has both edges clamped to the same border and ends
    // here.
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(left, top, right - left, bottom - top);
}

QString run(const Options &options, ToolProgress &progress)
{
    // Checked before the name is used in any path, so a refused name leaves the disk untouched.
    if (!isFolderName(options.outputFolderName))
        return QStringLiteral("Failed: The output folder name “%1” must be a single folder name.")
            .arg(options.outputFolderName);
    const PlainFolder dataset(options.datasetFolder);
    // Crops written through a linked folder would land outside the dataset.
    if (Expected<void> plain = dataset.expectNoLinks(options.outputFolderName); !plain)
        return QStringLiteral("Failed: ") + plain.error();
    // Built beside its place and moved there whole: a rerun never adds to an
    // earlier export, and a failed one leaves nothing behind.
    Expected<StagedFolder> staged =
        StagedFolder::beside(dataset.filePath(options.outputFolderName), options.outputFolderName);
    if (!staged)
        return QStringLiteral("Failed: ") + staged.error();
    const QString root = staged->path();
    const QString training = QDir(root).filePath(kTraining);
    std::optional<QString> validation;
    // The split folders are made up front, so they exist even if no crop goes into them. The label
    // folders are made in take() as crops arrive.
    if (Expected<void> made = dataset.makeFolders(training); !made)
        return QStringLiteral("Failed: ") + made.error();
    if (!options.onlyTrain) {
        validation = QDir(root).filePath(kValidation);
        if (Expected<void> made = dataset.makeFolders(*validation); !made)
            return QStringLiteral("Failed: ") + made.error();
    }

    Run run(options, dataset, training, validation);
    const int total = int(options.manifests.size());
    progress.report(0, total);
    for (int i = 0; i < total; ++i) {
        // Tested between manifests, so a stop takes effect once the current one is finished.
        // Returning here skips publish().
        if (progress.stopRequested())
            return QStringLiteral("Failed: stopped");
        if (std::optional<QString> error = run.manifest(options.manifests[i]))
            return QStringLiteral("Failed: ") + *error;
        progress.report(i + 1, total);
    }

    if (Expected<void> published = staged->publish(); !published)
        return QStringLiteral("Failed: ") + published.error();

    const Tally &tally = run.tally;
    // A label can have crops in both splits, and the set lists it once.
    QSet<QString> classSet;
    for (const auto &[label, count] : tally.train)
        classSet.insert(label);
    for (const auto &[label, count] : tally.validation)
        classSet.insert(label);
    QStringList classes(classSet.begin(), classSet.end());
    // The order of a QSet is arbitrary, so sorting keeps the summary line the same for the same
    // classes.
    std::sort(classes.begin(), classes.end());
    QString skipped = QStringLiteral("Skipped: invalidLabel=%1, tooSmall=%2, noImage=%3, duplicate=%4")
                          .arg(tally.invalidLabel)
                          .arg(tally.tooSmall)
                          .arg(tally.noImage)
                          .arg(tally.duplicate);
    // Added only when a write failed, so an undisturbed export shows the four usual counts.
    if (tally.writeFailed > 0)
        skipped += QStringLiteral(", writeFailed=%1").arg(tally.writeFailed);
    return QStringList{
        QStringLiteral("Done: total candidates=%1, written Train=%2, Val=%3, classes=[%4]")
            .arg(tally.totalCandidates)
            .arg(sum(tally.train))
            .arg(sum(tally.validation))
            .arg(classes.join(QStringLiteral(", "))),
        skipped,
        QStringLiteral("Output: ") + options.outputFolderName +
            (options.onlyTrain ? QStringLiteral("/Training") : QStringLiteral("/Training + Validation")),
    }
        .join(QLatin1Char('\n'));
}

} // namespace quorvel::ClassifierExport
