#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

QJsonArray rect(double x, double y, double width, double height)
{
    return QJsonArray{QJsonArray{x, y}, QJsonArray{width, height}};
}

// A region layout as the application stores it, with `seats` player areas.
QString layout(const QJsonArray &board, int seats)
{
    QJsonArray slots_;
    for (int k = 0; k < seats; ++k)
        slots_.append(QJsonObject{{QStringLiteral("area"), rect(0.05 + 0.01 * k, 0.1 + 0.08 * k, 0.25, 0.06)}});
    const QJsonObject config{{QStringLiteral("tableROI"), rect(0.12, 0.14, 0.76, 0.72)},
                             {QStringLiteral("boardArea"), board},
                             {QStringLiteral("playerSlots"), slots_},
                             {QStringLiteral("heroNameROI"), rect(0.35, 0.8, 0.3, 0.06)},
                             {QStringLiteral("heroStackROI"), rect(0.4, 0.86, 0.2, 0.06)},
                             {QStringLiteral("heroBetROI"), rect(0.45, 0.75, 0.1, 0.05)}};
    return QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
}

QJsonObject storedLayout(const QString &settingsFile)
{
    const QSettings settings(settingsFile, QSettings::IniFormat);
    return QJsonDocument::fromJson(settings.value(QStringLiteral("PokerLog.roiConfig")).toString().toUtf8()).object();
}

// Runs the application until `done` holds for its stored settings, then ends it
// as the system would at log-out.
bool runUntil(const QProcessEnvironment &environment, const std::function<bool()> &done, QString *errors)
{
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(QUORVEL_BINARY), QStringList());
    if (!app.waitForStarted(10000))
        return false;
    const bool reached = QTest::qWaitFor(done, 30000);
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished();
    }
    *errors = QString::fromUtf8(app.readAllStandardError());
    return reached;
}

} // namespace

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

    // The region layout (and the preset it came from) is stored on each change
    // and restored when the Session screen appears, before the stored players
    // count applies to it.
    void regionLayoutSurvivesARestart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DISPLAY"));
        const QString settingsFile = dir.filePath(QStringLiteral("config/Quorvel/Quorvel.conf"));
        QDir().mkpath(QFileInfo(settingsFile).path());

        // Left by an earlier session: its own board area, nine seats, a preset,
        // and six players chosen last.
        const QJsonArray board = rect(0.31, 0.42, 0.33, 0.17);
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(QStringLiteral("PokerLog.roiConfig"), layout(board, 9));
            settings.setValue(QStringLiteral("PokerLog.selectedPresetName"), QStringLiteral("Home table"));
            settings.setValue(QStringLiteral("PokerLog.playersCount"), 6);
        }
        const auto seats = [&] { return storedLayout(settingsFile).value(QStringLiteral("playerSlots")).toArray(); };

        // First run: the stored layout comes back, the count cuts it to six seats,
        // and that edit is stored at once.
        QString errors;
        QVERIFY2(runUntil(environment, [&] { return seats().size() == 6; }, &errors), qPrintable(errors));
        QCOMPARE(storedLayout(settingsFile).value(QStringLiteral("boardArea")).toArray(), board);
        const QJsonArray sixSeats = seats();
        const QJsonArray seeded =
            QJsonDocument::fromJson(layout(board, 9).toUtf8()).object().value(QStringLiteral("playerSlots")).toArray();
        for (int k = 0; k < 6; ++k)
            QCOMPARE(sixSeats.at(k), seeded.at(k));

        // Second run, seven players: the six stored seats and the board come back,
        // and one more seat is added after them.
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(QStringLiteral("PokerLog.playersCount"), 7);
        }
        QVERIFY2(runUntil(environment, [&] { return seats().size() == 7; }, &errors), qPrintable(errors));
        const QJsonObject after = storedLayout(settingsFile);
        QCOMPARE(after.value(QStringLiteral("boardArea")).toArray(), board);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(seats().at(k), sixSeats.at(k));
        QCOMPARE(QSettings(settingsFile, QSettings::IniFormat).value(QStringLiteral("PokerLog.selectedPresetName")).toString(),
                 QStringLiteral("Home table"));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
