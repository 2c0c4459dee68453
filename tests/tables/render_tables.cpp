// Writes rendered tables for trying recognition by hand or with another reader:
// for each table N, tableN.png (the frame), tableN.regions.json (the region
// layout, as the Session screen stores it) and tableN.truth.json (what it shows,
// card boxes included; see TableScene::truthJson).
//
//     build/tests/tables/render_tables [--set NAME] OUTPUT_FOLDER [COUNT=20] [FIRST_SEED=1]
//
// With --set (classic, widened, reserved, cards, cardsReserved, broad, plated, boxed) FIRST_SEED
// counts within the set: 1 is the set's first seed.
#include "common/AtomicFile.h"
#include "tables/TableRenderer.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

using namespace quorvel;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quint64 setStart = 1;
    std::vector<const char *> positional;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--set") && i + 1 < argc) {
            const std::optional<tables::TableSet> set = tables::TableRenderer::setNamed(QString::fromLocal8Bit(argv[++i]));
            if (!set) {
                std::fprintf(stderr, "render_tables: no set \"%s\" (classic, widened, reserved, cards, cardsReserved, broad, plated, boxed)\n",
                             argv[i]);
                return 2;
            }
            setStart = tables::TableRenderer::firstSeedOf(*set);
        } else {
            positional.push_back(argv[i]);
        }
    }
    const int count = positional.size() > 1 ? std::atoi(positional[1]) : 20;
    if (positional.empty() || positional.size() > 3 || count < 0) {
        std::fprintf(stderr, "usage: render_tables [--set NAME] OUTPUT_FOLDER [COUNT=20] [FIRST_SEED=1]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(positional[0]);
    const quint64 first = (positional.size() > 2 ? std::strtoull(positional[2], nullptr, 10) : 1) + setStart - 1;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "render_tables: cannot create %s\n", positional[0]);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const tables::TableScene scene = tables::TableRenderer::makeScene(first + quint64(i));
        const QString stem = QDir(folder).filePath(QStringLiteral("table%1").arg(scene.seed));
        if (!tables::TableRenderer::render(scene).save(stem + QStringLiteral(".png"))) {
            std::fprintf(stderr, "render_tables: cannot write %s.png\n", qPrintable(stem));
            return 1;
        }
        const auto regions = AtomicFile::write(stem + QStringLiteral(".regions.json"),
                                               Json::serialize(scene.layout.toJson()));
        const auto truth = AtomicFile::write(stem + QStringLiteral(".truth.json"),
                                             Json::serialize(scene.truthJson()));
        if (!regions || !truth) {
            std::fprintf(stderr, "render_tables: %s\n", qPrintable(!regions ? regions.error() : truth.error()));
            return 1;
        }
    }
    return 0;
}
