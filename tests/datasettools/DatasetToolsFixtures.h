#pragma once

#include "common/Json.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Golden folders under tests/fixtures/datasettools/<case>/: "input" is copied
// to a temporary folder for the tool to work on; "expected" holds what the tool
// must leave there.
namespace quorvel::test {

inline QString fixtureFolder(const QString &name)
{
    return QStringLiteral(QUORVEL_FIXTURES_DIR "/datasettools/") + name;
}

inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(path, target))
            qFatal("cannot copy %s", qPrintable(path));
    }
}

// Every file below `root`, as sorted relative paths.
inline QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

inline QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

inline Json::Value readJson(const QString &path)
{
    Expected<Json::Value> value = Json::readFile(path);
    return value ? *value : Json::Value();
}

} // namespace quorvel::test
