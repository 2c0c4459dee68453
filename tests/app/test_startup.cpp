#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real application in a child process.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void stopsWhenTheStoreCannotBeCreated()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The data location is a file, so the store's folder cannot be made.
        const QString blocker = dir.filePath(QStringLiteral("data-is-a-file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), blocker);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(QUORVEL_BINARY), QStringList());
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));
        if (!app.waitForFinished(30000)) {
            app.kill();
            app.waitForFinished();
            QFAIL("the application kept running without its store");
        }
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY(app.exitCode() != 0);
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        const QString prefix = QStringLiteral("Could not create ModelContainer: ");
        const qsizetype at = errors.indexOf(prefix);
        QVERIFY2(at >= 0, qPrintable(errors));
        // The reason follows and names the folder.
        const QString reason = errors.mid(at + prefix.size()).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(reason.contains(blocker), qPrintable(reason));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
