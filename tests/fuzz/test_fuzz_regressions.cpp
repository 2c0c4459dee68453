// Every fuzz target over its generated seeds and over every input that ever
// crashed it (tests/fuzz/crashes/<target>/, kept for good once fixed). A
// failure here is a crash or a sanitizer report, as under libFuzzer.

#include "FuzzSeeds.h"
#include "targets/FuzzTargets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

// Writes the seeds once into a temporary folder, then makes one data row per file found there or
// in the crashes folder. The first folder in a file's relative path picks the target that runs it.
class TestFuzzRegressions : public QObject {
    Q_OBJECT

    QTemporaryDir m_seeds;

    static QString crashes() { return QDir(qEnvironmentVariable("QUORVEL_FUZZ_INPUTS")).filePath(QStringLiteral("crashes")); }

    // Gives null for an unknown name, which both callers turn into a failure that shows the name.
    static const fuzz::NamedTarget *target(const QString &name)
    {
        for (const fuzz::NamedTarget &target : fuzz::all())
            if (name == QLatin1String(target.name))
                return &target;
        return nullptr;
    }

private slots:
    // Qt Test runs this before the other slots, so the folder is filled by the time inputs_data
    // lists it.
    void initTestCase()
    {
        QVERIFY(m_seeds.isValid());
        fuzz::writeSeeds(m_seeds.path(), qEnvironmentVariable("QUORVEL_FIXTURES"));
    }

    // A target with a missing or empty seed folder would just produce no rows in inputs_data, so
    // that is checked here.
    void everyTargetHasSeedsAndEveryCrashItsTarget()
    {
        for (const fuzz::NamedTarget &target : fuzz::all())
            QVERIFY2(!QDir(m_seeds.filePath(QLatin1String(target.name))).isEmpty(), target.name);
        for (const QString &folder : QDir(crashes()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(target(folder), qPrintable(folder + QStringLiteral(" is no fuzz target")));
    }

    void inputs_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        for (const QString &root : {m_seeds.path(), crashes()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                const QString relative = QDir(root).relativeFilePath(file);
                // Skips entries with a leading dot at the top of the root, such as .gitkeep. A
                // hidden file inside a target's folder still becomes a row.
                if (relative.startsWith(QLatin1Char('.')))
                    continue;
                const QString name = relative.section(u'/', 0, 0);
                QTest::newRow(qPrintable((root == m_seeds.path() ? QStringLiteral("seed ") : QStringLiteral("crash "))
                                         + relative))
                    << name << file;
            }
        }
    }

    void inputs()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        // The local variable made by QFETCH hides the method of the same name, hence this->.
        const fuzz::NamedTarget *run = this->target(target);
        QVERIFY2(run, qPrintable(target));
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        // Targets return 0 for refused input too, so this comparison says nothing about whether
        // the file was decoded.
        QCOMPARE(run->run(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())), 0);
    }
};

// Creates a QCoreApplication without a display, which ensureApplication then finds and leaves in
// place.
QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
