#pragma once

#include "common/Json.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

// Dataset folders made at test time, laid out as the dataset writer lays them out.
namespace quorvel::test {

// A manifest with `players` seats numbered from 1, each with three tokens
// (name, stack, bet), and a board of two cards with a pot box.
inline Json::Value manifestJson(int players = 2)
{
    Json::Value m = Json::Value::object();
    m["version"] = 3;
    m["timestamp"] = "2025-01-31T12:34:56Z";
    m["frameSize"] = {{"width", 1280}, {"height", 720}};
    m["roi"] = {{"boardArea", {{0.35, 0.45}, {0.3, 0.18}}},
                {"playerSlots", Json::Value::array()},
                {"heroNameROI", {{0.35, 0.8}, {0.3, 0.06}}},
                {"heroStackROI", {{0.4, 0.86}, {0.2, 0.06}}},
                {"heroBetROI", {{0.45, 0.75}, {0.1, 0.05}}}};
    m["table"] = {{"tokens", Json::Value::array()},
                  {"pot", "1,250"},
                  {"potRect", {{0.4, 0.7}, {0.2, 0.2}}},
                  {"boardCardsRects", {{{0.26, 0.05}, {0.22, 0.32}}, {{0.5, 0.05}, {0.22, 0.32}}}}};
    Json::Value seats = Json::Value::array();
    for (int i = 1; i <= players; ++i) {
        Json::Value tokens = Json::Value::array();
        tokens.push_back({{"text", "Seat" + std::to_string(i)}, {"box", {{0.02, 0.05}, {0.3, 0.4}}}, {"confidence", 0.9}});
        tokens.push_back({{"text", "1,060.90"}, {"box", {{0.02, 0.55}, {0.25, 0.4}}}, {"confidence", 0.8}});
        tokens.push_back({{"text", "200"}, {"box", {{0.4, 0.55}, {0.1, 0.4}}}, {"confidence", 0.5}});
        Json::Value hypothesis = {{"name", "Seat" + std::to_string(i)},
                                  {"nameTokenIndex", 0},
                                  {"cardsRects", {{{0.6, 0.1}, {0.15, 0.8}}, {{0.78, 0.1}, {0.15, 0.8}}}}};
        seats.push_back({{"index", i},
                         {"area", {{0.1, 0.1 + 0.08 * i}, {0.3, 0.07}}},
                         {"tokens", tokens},
                         {"hypothesis", hypothesis}});
    }
    m["players"] = seats;
    return m;
}

inline void writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An array of `count` copies of one item, as a crafted manifest holds them.
inline Json::Value repeated(const Json::Value &item, int count)
{
    Json::Value out = Json::Value::array();
    for (int i = 0; i < count; ++i)
        out.push_back(item);
    return out;
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline void writeManifest(const QString &folder, const QString &stamp, const Json::Value &json)
{
    writeText(folder + QStringLiteral("/manifest_") + stamp + QStringLiteral(".json"), Json::serialize(json));
}

// A picture of one colour with a darker frame, so a cut shows where it came from.
inline QImage solidImage(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(color.darker(200));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

inline void writeImage(const QString &path, QSize size, QColor color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!solidImage(size, color).save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
}

// A snapshot as the dataset writer leaves it: manifest, board and player pictures.
inline void writeSnapshot(const QString &folder, const QString &stamp, int players = 2)
{
    writeManifest(folder, stamp, manifestJson(players));
    writeImage(folder + QStringLiteral("/board_") + stamp + QStringLiteral(".png"), QSize(400, 120), QColor(30, 110, 60));
    for (int i = 1; i <= players; ++i)
        writeImage(folder + QStringLiteral("/player%1_").arg(i) + stamp + QStringLiteral(".png"), QSize(300, 90),
                   QColor(40 * i, 60, 160));
}

} // namespace quorvel::test
