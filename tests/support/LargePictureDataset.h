#pragma once

#include "annotator/AnnotatorFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

// A dataset folder crafted to make the card-classifier export decode large
// pictures: one snapshot with `players` seats, each seat's picture `side` ×
// `side` pixels of one colour (5600 × 5600 compresses to about 120 KB of PNG,
// yet decodes to 120 MiB), each with two small labelled card boxes to cut.
namespace quorvel::test {

inline void writeLargePictureDataset(const QString &folder, int players, int side)
{
    Json::Value json = manifestJson(players);
    for (Json::Value &player : json["players"]) {
        player["hypothesis"]["cardsRects"] = {{{0.01, 0.01}, {0.02, 0.02}}, {{0.05, 0.01}, {0.02, 0.02}}};
        player["hypothesis"]["cardsLabels"] = {"Ah", "Kd"};
    }
    json["table"]["boardCardsRects"] = Json::Value::array();
    writeManifest(folder, QStringLiteral("12-00-00"), json);
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(QColor(20, 90, 40));
    const QString first = QDir(folder).filePath(QStringLiteral("player1_12-00-00.png"));
    if (!picture.save(first, "PNG"))
        qFatal("cannot write %s", qPrintable(first));
    for (int i = 2; i <= players; ++i) {
        const QString copy = QDir(folder).filePath(QStringLiteral("player%1_12-00-00.png").arg(i));
        if (!QFile::copy(first, copy))
            qFatal("cannot write %s", qPrintable(copy));
    }
}

} // namespace quorvel::test
