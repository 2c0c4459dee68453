// Removing folders without ever following a symbolic link out of them.

#include "common/FileTree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace quorvel;

namespace {

// Parent folders are made on the way, so callers can name deep paths directly. A failed QVERIFY
// leaves only this helper; the test is marked as failed but runs on.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every entry under a folder (links not followed) with its content.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    // QDir::System is what lists pipes and dangling links. Without the FollowSymlinks flag the
    // walk stops at a link.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // A link is asked about first because isFile() looks through it to the target. Recording
        // the target text makes a redirected link show up as a difference.
        QByteArray content = info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8() : QByteArray("<dir>");
        if (!info.isSymLink() && info.isFile()) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            content = file.readAll();
        }
        out.insert(QDir(folder).relativeFilePath(path), content);
    }
    return out;
}

} // namespace

class TestFileTree : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the function below once per row, each time with a new temporary folder.
    void removesAFolderButNothingItsLinksPointTo_data()
    {
        QTest::addColumn<QString>("removed"); // relative to the temporary folder
        QTest::addColumn<bool>("linkItself");
        QTest::newRow("folder holding links") << "doomed" << false;
        QTest::newRow("link to a folder") << "link-to-keep" << true;
        QTest::newRow("link to a file") << "link-to-file" << true;
    }

    void removesAFolderButNothingItsLinksPointTo()
    {
        QFETCH(QString, removed);
        QFETCH(bool, linkItself);
        QTemporaryDir root;
        const QString keep = root.filePath(QStringLiteral("keep"));
        write(keep + QStringLiteral("/a.txt"), "a");
        write(keep + QStringLiteral("/sub/b.txt"), "b");
        const QString doomed = root.filePath(QStringLiteral("doomed"));
        write(doomed + QStringLiteral("/own.txt"), "own");
        write(doomed + QStringLiteral("/deep/er/own.txt"), "own");
        QVERIFY(QFile::link(keep, doomed + QStringLiteral("/to-folder")));
        QVERIFY(QFile::link(keep + QStringLiteral("/a.txt"), doomed + QStringLiteral("/deep/to-file")));
        // exists() is false for a dangling link, so a removal relying on it would leave this entry
        // behind and the folder not empty.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("nowhere")), doomed + QStringLiteral("/dangling")));
        // A pipe is neither file, folder nor link, yet it has to go before its folder can.
        QCOMPARE(::mkfifo(QFile::encodeName(doomed + QStringLiteral("/pipe")).constData(), 0600), 0);
        QVERIFY(QFile::link(keep, root.filePath(QStringLiteral("link-to-keep"))));
        QVERIFY(QFile::link(keep + QStringLiteral("/a.txt"), root.filePath(QStringLiteral("link-to-file"))));
        // Taken before the removal, so that the later comparison shows lost, added or altered
        // entries.
        const QMap<QString, QByteArray> kept = snapshot(keep);

        const QString path = root.filePath(removed);
        const Expected<void> result = FileTree::remove(path);
        QVERIFY2(result, qPrintable(result.error()));
        // exists() follows links and would miss one left dangling, so the link itself is checked
        // too.
        QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
        QCOMPARE(snapshot(keep), kept);
        // Removing a link leaves the folder beside it alone too.
        QCOMPARE(QFileInfo::exists(doomed), linkItself);
    }

    void missingPathIsRemoved()
    {
        QTemporaryDir root;
        // Nothing to remove counts as success, not as an error.
        QVERIFY(FileTree::remove(root.filePath(QStringLiteral("never-there"))));
    }
};

QTEST_GUILESS_MAIN(TestFileTree)
#include "test_file_tree.moc"
