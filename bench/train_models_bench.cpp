// What training the three card models on this machine gives: renders training
// tables of the cards set, saves and labels them as snapshots and exports them
// (make_training_set), trains the card classifier, the board-cards detector and
// the player-areas detector with quorvel-train one after another, installs them
// through the model slots (install_model) and reads unseen tables of the
// cardsReserved set, whose decks and faces training never saw (read_tables).
// Prints each step's wall time and read_tables' figures.
//
//     build/bench/train_models_bench [--tables N=300] [--eval N=200] [--threads N=8]
//                                    [--classifier-iterations N=40] [--detector-iterations N=600]
//                                    [--seed N=0] [--apart] [--keep FOLDER]
//
// --keep leaves the dataset and the models in FOLDER (otherwise a temporary
// folder that goes at the end). --seed is quorvel-train's: training runs vary
// from seed to seed, so a change to the trainer is judged over more than one.
//
// --apart measures the same without the held-back decks, to try changes on:
// it trains on decks drawn without a few of the training looks and reads
// tables of a tuning range drawn with only those (QUORVEL_DECK_SPLIT).
#include "tables/TableRenderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Runs a program with its output passed through; the wall time in seconds,
// or a negative number when it fails.
double run(const QString &program, const QStringList &arguments, QString *lastLine = nullptr,
           const QString &deckSplit = {})
{
    std::printf("$ %s %s\n", qPrintable(QFileInfo(program).fileName()), qPrintable(arguments.join(u' ')));
    std::fflush(stdout);
    QProcess process;
    if (!deckSplit.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_DECK_SPLIT"), deckSplit);
        process.setProcessEnvironment(environment);
    }
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "train_models_bench: cannot start %s: %s\n", qPrintable(program),
                     qPrintable(process.errorString()));
        return -1;
    }
    QByteArray output;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(1000);
        const QByteArray chunk = process.readAll();
        output += chunk;
        // Training prints a line per step; the summary lines are what matter.
        for (const QByteArray &line : chunk.split('\n')) {
            if (!line.isEmpty() && !line.startsWith("iteration "))
                std::printf("  %s\n", line.constData());
        }
        std::fflush(stdout);
    }
    const double seconds = double(timer.elapsed()) / 1000;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "train_models_bench: %s failed\n", qPrintable(program));
        return -1;
    }
    if (lastLine)
        *lastLine = QString::fromUtf8(output.trimmed().split('\n').last());
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int tables = 300, eval = 200, threads = 8, classifierIterations = 40, detectorIterations = 600, seed = 0;
    bool apart = false;
    QString keep;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == u"--tables" && hasValue)
            tables = args[++i].toInt();
        else if (args[i] == u"--eval" && hasValue)
            eval = args[++i].toInt();
        else if (args[i] == u"--threads" && hasValue)
            threads = args[++i].toInt();
        else if (args[i] == u"--classifier-iterations" && hasValue)
            classifierIterations = args[++i].toInt();
        else if (args[i] == u"--detector-iterations" && hasValue)
            detectorIterations = args[++i].toInt();
        else if (args[i] == u"--seed" && hasValue)
            seed = args[++i].toInt();
        else if (args[i] == u"--apart")
            apart = true;
        else if (args[i] == u"--keep" && hasValue)
            keep = args[++i];
        else {
            std::fprintf(stderr, "usage: train_models_bench [--tables N] [--eval N] [--threads N] "
                                 "[--classifier-iterations N] [--detector-iterations N] [--seed N]\n"
                                 "                          [--apart] [--keep FOLDER]\n");
            return 2;
        }
    }
    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : keep;
    const QDir folder(root);
    folder.mkpath(QStringLiteral("models"));
    const QString tools = QStringLiteral(QUORVEL_TRAIN_TOOLS);
    const QString train = QStringLiteral(QUORVEL_TRAIN);
    using quorvel::tables::TableRenderer;

    QString dayFolder;
    const double made = run(QDir(tools).filePath(QStringLiteral("make_training_set")),
                            {folder.filePath(QStringLiteral("dataset")), QStringLiteral("--first-seed"),
                             QString::number(TableRenderer::cardsFirstSeed), QStringLiteral("--count"),
                             QString::number(tables)},
                            &dayFolder, apart ? QStringLiteral("apart") : QString());
    if (made < 0)
        return 1;
    const QDir day(dayFolder);
    const QString threadCount = QString::number(threads);
    struct Model {
        const char *slot;
        QString command, dataset, output;
        int iterations;
        QStringList options; // the board area's layouts vary: closer and farther views
        double seconds = 0;
    };
    Model models[] = {
        {"Classifier", QStringLiteral("classifier"), day.filePath(QStringLiteral("CardsDataset")),
         folder.filePath(QStringLiteral("cards.onnx")), classifierIterations, {}},
        {"BoardDetector", QStringLiteral("detector"), day.filePath(QStringLiteral("annotations/board_cards.json")),
         folder.filePath(QStringLiteral("board.onnx")), detectorIterations,
         {QStringLiteral("--zoom"), QStringLiteral("0.3")}},
        {"PlayerDetector", QStringLiteral("detector"), day.filePath(QStringLiteral("annotations/player_zones.json")),
         folder.filePath(QStringLiteral("players.onnx")), detectorIterations, {}},
    };
    for (Model &model : models) {
        model.seconds = run(train, QStringList{model.command, model.dataset, QStringLiteral("-o"), model.output,
                                               QStringLiteral("--iterations"), QString::number(model.iterations),
                                               QStringLiteral("--threads"), threadCount,
                                               QStringLiteral("--seed"), QString::number(seed)}
                                       + model.options);
        if (model.seconds < 0)
            return 1;
        if (run(QDir(tools).filePath(QStringLiteral("install_model")),
                {folder.filePath(QStringLiteral("models")), QString::fromLatin1(model.slot), model.output})
            < 0)
            return 1;
    }
    // The first tuning range: training draws the cards set's first tables only.
    const quint64 readFirst = apart ? TableRenderer::cardsFirstSeed + 1000 : TableRenderer::cardsReservedFirstSeed;
    if (run(QDir(tools).filePath(QStringLiteral("read_tables")),
            {folder.filePath(QStringLiteral("models")), QStringLiteral("--first-seed"), QString::number(readFirst),
             QStringLiteral("--count"), QString::number(eval)},
            nullptr, apart ? QStringLiteral("only") : QString())
        < 0)
        return 1;

    std::printf("train_models_bench: %d training tables saved, labelled and exported in %.0f s\n", tables, made);
    for (const Model &model : models)
        std::printf("  %-15s %4d iterations on %d threads: %6.0f s\n", model.slot, model.iterations, threads,
                    model.seconds);
    return 0;
}
