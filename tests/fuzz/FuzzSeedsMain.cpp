// fuzz_seeds FOLDER: writes the generated seeds of every fuzz target (tools/fuzz).
#include "FuzzSeeds.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    quorvel::fuzz::writeSeeds(QString::fromLocal8Bit(argv[1]), QStringLiteral(QUORVEL_FIXTURES_DIR));
    return 0;
}
