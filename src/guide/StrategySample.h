#pragma once

#include "common/Expected.h"

#include <QList>
#include <QStringList>

namespace quorvel::guide {

// The example data of the strategy model page: the CSV a strategy model is
// trained from (the target column "action", then the twenty inputs the strategy
// engine gives a loaded model), three example rows, and a prompt that asks an AI
// assistant for a larger starter file in the same shape.
namespace StrategySample {

// "action", "street", "players_active", … "b5_suit": 21 names.
QStringList header();
// Three rows of 21 cells in header order; an empty cell is an empty text.
QList<QStringList> rows();

// The 21 names joined by "," (no line break).
QString headerLine();
// The header line and the three rows, cells joined by "," and lines by "\n",
// nothing quoted and no line break after the last line.
QString sampleCSVText();
// The generator prompt for an AI assistant.
QString prompt();

// The file name the save dialog proposes.
QString suggestedFileName();
// Writes sampleCSVText() as UTF-8 without a byte-order mark, atomically, over
// any file of that name.
Expected<void> writeSampleCSV(const QString &path);

} // namespace StrategySample

} // namespace quorvel::guide
