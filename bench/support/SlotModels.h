#pragma once

#include "support/TestModels.h"

#include <QTemporaryDir>

// One model file for each of the four slots, in a temporary folder: detectors
// whose labels make them valid for their slot, a classifier and a strategy
// model. `hiddenUnits` gives both detectors a hidden layer that makes the files
// as large as real ones (see TestModels::DetectorSpec).
struct SlotModels {
    QTemporaryDir folder;
    QString player, board, classifier, strategy;

    explicit SlotModels(int hiddenUnits = 0)
    {
        using namespace quorvel;
        TestModels::DetectorSpec detector;
        detector.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        detector.scores = {{0.9f, 0.1f, 0.0f, 0.0f, 0.0f}};
        detector.hiddenUnits = hiddenUnits;
        detector.metadata.insert(QStringLiteral("classLabels"), QStringLiteral(R"(["c1","c2","name","stack","bet"])"));
        player = TestModels::makeDetector(folder.path(), QStringLiteral("players.onnx"), detector);
        detector.metadata.insert(QStringLiteral("classLabels"),
                                 QStringLiteral(R"(["board1","board2","board3","board4","board5"])"));
        board = TestModels::makeDetector(folder.path(), QStringLiteral("board.onnx"), detector);
        classifier = TestModels::makeClassifier(
            folder.path(), QStringLiteral("cards.onnx"),
            TestModels::fixedClassifier({0.5f, 0.3f, 0.2f},
                                        {QStringLiteral("Ah"), QStringLiteral("Kd"), QStringLiteral("back")}));
        strategy = TestModels::makeStrategy(folder.path(), QStringLiteral("strategy.json"));
    }
};
