// Writes rendered tables for trying recognition by hand or with another reader:
// for each table N, tableN.png (the frame), tableN.regions.json (the region
// layout, as the Session screen stores it) and tableN.truth.json (what it shows).
//
//     build/tests/tables/render_tables OUTPUT_FOLDER [COUNT=20] [FIRST_SEED=1]
#include "common/AtomicFile.h"
#include "tables/TableRenderer.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

using namespace quorvel;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_tables OUTPUT_FOLDER [COUNT=20] [FIRST_SEED=1]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 20;
    const quint64 first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "render_tables: cannot create %s\n", argv[1]);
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
