/*
 * Collects annotation entries from a list of manifests in memory and writes them as JSON files
 * once the whole list has been read. For each manifest, run() asks up to three builders for
 * entries; each builder finds a picture from the manifest's stamp, takes its pixel size and passes
 * its rectangles through box(). A picture without a usable size gives no entry, since fractions
 * cannot become pixels without it. The builders share no state and hand their results back by
 * value, so the lists in run() are the one place where entries gather.
 */
#include "datasettools/converter/DetectionExport.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/files/ImageFile.h"
#include "annotator/files/ManifestDocument.h"
#include "annotator/files/ManifestFolder.h"
#include "common/PlainFolder.h"
#include "common/RegularFile.h"
#include "datasettools/DatasetFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <set>

namespace quorvel::DetectionExport {

namespace {

using Entry = CreateMLAnnotationFile::Entry;
using Annotation = CreateMLAnnotationFile::Annotation;

// A rectangle that box() rejects is dropped without a word, so an entry may hold fewer annotations
// than the manifest has rectangles.
void add(std::vector<Annotation> &annotations, const QString &label, const Rect &rect, const QSizeF &size)
{
    if (auto annotation = box(label, rect, size))
        annotations.push_back(std::move(*annotation));
}

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

// Takes the stamp ready made, while the two public builders derive it from the manifest path. A
// player without card rectangles still gives an entry with an empty annotation list, as long as
// the picture has a size.
std::vector<Entry> cardEntries(const QString &folder, const QString &stamp, const DatasetManifest &manifest)
{
    std::vector<Entry> entries;
    for (const DatasetManifest::Player &player : manifest.players) {
        const QString image = ManifestFolder::playerImagePath(folder, player.index, stamp);
        const std::optional<QSizeF> size = imagePixelSize(image);
        if (!size)
            continue;
        Entry entry{fileName(image), {}};
        for (const Rect &rect : player.hypothesis.cardsRects)
            add(entry.annotations, QStringLiteral("card"), rect, *size);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

std::optional<QSizeF> imagePixelSize(const QString &path)
{
    // A picture that is a link is not the dataset's: its size is not read.
    Expected<std::unique_ptr<QFile>> file = RegularFile::open(path, ImageFile::kMaxBytes, RegularFile::Links::refuse);
    if (!file)
        return std::nullopt;
    // The reader works on the open file without owning it, so `file` has to outlive it; being
    // declared first, it is destroyed last.
    QImageReader reader(file->get());
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // A header the reader cannot make sense of gives an invalid size. A zero side is refused as
    // well, because it would squash every box of that picture to nothing.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return QSizeF(size);
}

// A negative side means the rectangle extends left or up from its origin, so the smaller edge is
// found first. For x 0.5, y 0.4, width -0.2, height 0.1 on a 1000 × 500 picture, minX is 0.3 and
// minY 0.4; the centre becomes (400, 225) and the size 200 × 50.
std::optional<Annotation> box(const QString &label, const Rect &rect, const QSizeF &size)
{
    const double width = std::abs(rect.width);
    const double height = std::abs(rect.height);
    const double minX = std::min(rect.x, rect.x + rect.width);
    const double minY = std::min(rect.y, rect.y + rect.height);
    const CreateMLAnnotationFile::Coordinates coordinates{(minX + width / 2) * size.width(),
                                                          (minY + height / 2) * size.height(), width * size.width(),
                                                          height * size.height()};
    if (!coordinates.isFinite())
        return std::nullopt;
    return Annotation{label, coordinates};
}

// Gives one entry per player with a usable picture, even when none of the zones has a rectangle.
std::vector<Entry> playerZoneEntries(const QString &datasetFolder, const QString &manifestPath,
                                     const DatasetManifest &manifest)
{
    const QString stamp = ManifestFolder::stamp(manifestPath);
    std::vector<Entry> entries;
    for (const DatasetManifest::Player &player : manifest.players) {
        const QString image = ManifestFolder::playerImagePath(datasetFolder, player.index, stamp);
        const std::optional<QSizeF> size = imagePixelSize(image);
        if (!size)
            continue;
        Entry entry{fileName(image), {}};
        using Field = VisualizerViewModel::TokenField;
        const std::pair<Field, const char *> zones[] = {{Field::name, "name"}, {Field::stack, "stack"}, {Field::bet, "bet"}};
        for (const auto &[field, label] : zones) {
            // A zone without a rectangle is left out; the others keep their labels, as these do
            // not depend on position.
            if (const std::optional<Rect> rect = VisualizerViewModel::tokenRect(player, field))
                add(entry.annotations, QString::fromLatin1(label), *rect, *size);
        }
        const std::vector<Rect> &cards = player.hypothesis.cardsRects;
        // Card labels follow the order of the list: the first is "c1" and whatever comes after it
        // "c2".
        for (std::size_t i = 0; i < cards.size(); ++i)
            add(entry.annotations, i == 0 ? QStringLiteral("c1") : QStringLiteral("c2"), cards[i], *size);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A manifest has one board picture, so the result holds one entry at most.
std::vector<Entry> boardCardEntries(const QString &datasetFolder, const QString &manifestPath,
                                    const DatasetManifest &manifest)
{
    const QString image = ManifestFolder::boardImagePath(datasetFolder, ManifestFolder::stamp(manifestPath));
    const std::optional<QSizeF> size = imagePixelSize(image);
    if (!size)
        return {};
    Entry entry{fileName(image), {}};
    if (manifest.table.boardCardsRects) {
        const std::vector<Rect> &rects = *manifest.table.boardCardsRects;
        // The number comes from the position in the list, counted from one. If the second of three
        // rectangles is rejected, the labels are board1 and board3, not board1 and board2.
        for (std::size_t k = 0; k < rects.size(); ++k)
            add(entry.annotations, QStringLiteral("board%1").arg(k + 1), rects[k], *size);
    }
    if (manifest.table.potRect)
        add(entry.annotations, QStringLiteral("pot"), *manifest.table.potRect, *size);
    // Unlike a player, a board without boxes gives no entry at all, so it does not count in the
    // result line either.
    if (entry.annotations.empty())
        return {};
    return {std::move(entry)};
}

// Every failure ends the run with a "Failed: " text. Nothing but the folder is created before all
// manifests are through.
QString run(const Options &options, ToolProgress &progress)
{
    const PlainFolder dataset(options.datasetFolder);
    const QString out = QStringLiteral("annotations");
    // The files written through a linked folder would replace files outside the dataset.
    if (Expected<void> plain = dataset.expectNoLinks(out); !plain)
        return QStringLiteral("Failed: ") + plain.error();
    // Anything already there is left as it is: a file in the way fails the writes.
    if (!dataset.exists(out)) {
        if (Expected<void> made = dataset.makeFolders(out); !made)
            return QStringLiteral("Failed: ") + made.error();
    }

    std::vector<Entry> cards;
    std::vector<Entry> zones;
    std::vector<Entry> boards;
    const int total = int(options.manifests.size());
    progress.report(0, total);
    for (int i = 0; i < total; ++i) {
        // A stop takes effect between two manifests, before any file is written, so the annotation
        // files of an earlier export stay as they were.
        if (progress.stopRequested())
            return QStringLiteral("Failed: stopped");
        const QString &path = options.manifests[i];
        // A manifest that cannot be read or decoded is skipped; it shows only in the counts.
        if (Expected<ManifestDocument> document = ManifestDocument::read(path)) {
            const DatasetManifest &manifest = document->manifest;
            const QString stamp = ManifestFolder::stamp(path);
            for (Entry &entry : cardEntries(options.datasetFolder, stamp, manifest))
                cards.push_back(std::move(entry));
            if (options.includePlayerZones) {
                for (Entry &entry : playerZoneEntries(options.datasetFolder, path, manifest))
                    zones.push_back(std::move(entry));
            }
            if (options.includeBoardCards) {
                for (Entry &entry : boardCardEntries(options.datasetFolder, path, manifest))
                    boards.push_back(std::move(entry));
            }
        }
        // Stands outside the read check, so a skipped manifest also moves the progress on and the
        // last report reaches the total.
        progress.report(i + 1, total);
    }

    const auto write = [&](const char *name, const std::vector<Entry> &entries) {
        return CreateMLAnnotationFile::write(dataset, QDir(out).filePath(QString::fromLatin1(name)), entries);
    };
    // Written whatever the options say, even with no entries. The writes go one after another and
    // end at the first failure; files already written by then stay.
    if (Expected<void> written = write("cards.json", cards); !written)
        return QStringLiteral("Failed: ") + written.error();
    // With the option off the file is not touched, so one from an earlier export remains in the
    // folder.
    if (options.includePlayerZones) {
        if (Expected<void> written = write("player_zones.json", zones); !written)
            return QStringLiteral("Failed: ") + written.error();
    }
    if (options.includeBoardCards) {
        if (Expected<void> written = write("board_cards.json", boards); !written)
            return QStringLiteral("Failed: ") + written.error();
    }

    int annotated = 0;
    // The set lists each label once, sorted as text.
    std::set<QString> labels;
    for (const Entry &entry : boards) {
        annotated += entry.annotations.empty() ? 0 : 1;
        for (const Annotation &annotation : entry.annotations)
            labels.insert(annotation.label);
    }
    const QString boardPart =
        options.includeBoardCards
            ? QStringLiteral("board_cards=%1 (annotated=%2, labels=[%3])")
                  .arg(boards.size())
                  .arg(annotated)
                  .arg(QStringList(labels.begin(), labels.end()).join(QStringLiteral(", ")))
            : QStringLiteral("board_cards=0");
    // The numbers count pictures, not boxes. With five player pictures and two boards that each
    // have board1 and pot, it reads "Done: cards=5 | player_zones=5 | board_cards=2 (annotated=2,
    // labels=[board1, pot])".
    return QStringLiteral("Done: cards=%1 | player_zones=%2 | %3")
        .arg(cards.size())
        .arg(options.includePlayerZones ? zones.size() : 0)
        .arg(boardPart);
}

} // namespace quorvel::DetectionExport
