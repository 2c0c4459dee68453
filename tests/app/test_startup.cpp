#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real application in a child process.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Without its store the app does not open its window: it says why on
    // stderr and in a message box, and waits there until the user has read it
    // (the box itself is driven in test_shell_views).
    void saysWhyWhenTheStoreCannotBeCreated()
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
        const QString prefix = QStringLiteral("Could not create ModelContainer: ");
        QString errors;
        QDeadlineTimer deadline(30000);
        while (!errors.contains(QLatin1Char('\n')) && !deadline.hasExpired() && app.state() == QProcess::Running) {
            app.waitForReadyRead(500);
            errors += QString::fromUtf8(app.readAllStandardError());
        }
        const qsizetype at = errors.indexOf(prefix);
        QVERIFY2(at >= 0, qPrintable(errors));
        // The reason follows and names the folder.
        const QString reason = errors.mid(at + prefix.size()).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(reason.contains(blocker), qPrintable(reason));

        // The message waits for the user rather than vanishing with the process.
        QVERIFY(!app.waitForFinished(1000));
        QCOMPARE(app.state(), QProcess::Running);
        app.kill();
        app.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
