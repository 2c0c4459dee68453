/*
 * Holds a small CSV data set and the texts derived from it. header() fixes the column names and
 * their order, rows() supplies matching values, and both the CSV text and the prompt take their
 * header line from headerLine(), so the names cannot drift apart between them. Names and values
 * are tied together by position alone. Saving encodes the same text that sampleCSVText() returns.
 */
#include "guide/StrategySample.h"

#include "common/AtomicFile.h"

namespace quorvel::guide::StrategySample {

// A change of column here also needs a change in each line of rows() and in the prompt, which
// spells out the column count of 21 and the rules for each column in its own words.
QStringList header()
{
    return {
        QStringLiteral("action"),  QStringLiteral("street"),  QStringLiteral("players_active"),
        QStringLiteral("pot_bb"),  QStringLiteral("eff_stack_bb"), QStringLiteral("rank1"),
        QStringLiteral("rank2"),   QStringLiteral("suit1"),   QStringLiteral("suit2"),
        QStringLiteral("is_suited"), QStringLiteral("is_pair"), QStringLiteral("b1_rank"),
        QStringLiteral("b1_suit"), QStringLiteral("b2_rank"), QStringLiteral("b2_suit"),
        QStringLiteral("b3_rank"), QStringLiteral("b3_suit"), QStringLiteral("b4_rank"),
        QStringLiteral("b4_suit"), QStringLiteral("b5_rank"), QStringLiteral("b5_suit"),
    };
}

QList<QStringList> rows()
{
    // split() keeps empty parts, so trailing commas become empty cells instead of vanishing. The
    // preflop line has 11 values followed by ten commas, which gives 11 + 10 = 21 cells.
    const auto row = [](const char *line) { return QString::fromLatin1(line).split(QLatin1Char(',')); };
    // The filled board cells follow the street. The flop line has 11 leading values, three rank
    // and suit pairs and four empty cells: 11 + 6 + 4 = 21. The turn line has 11 + 8 + 2. The two
    // flags after the suits must agree with the hand: 9,9,h,d is not suited but is a pair, hence
    // 0,1.
    return {
        row("raise,preflop,6,1.5,80,A,K,s,h,0,0,,,,,,,,,,"),
        // The hero holds the ace of clubs: the ace of spades is already on the board.
        row("check,flop,5,6.2,55,A,K,c,h,0,0,A,s,K,d,7,c,,,,"),
        row("fold,turn,4,10.0,25,9,9,h,d,0,1,A,s,K,d,7,c,2,h,,"),
    };
}

QString headerLine() { return header().join(QLatin1Char(',')); }

QString sampleCSVText()
{
    // Plain joining is enough because no name or value contains a comma, a quote or a line break;
    // a value with one of these would shift the columns or split the row. The header and three
    // rows make four lines with three breaks between them.
    QStringList lines{headerLine()};
    for (const QStringList &row : rows())
        lines << row.join(QLatin1Char(','));
    return lines.join(QLatin1Char('\n'));
}

QString prompt()
{
    // The %1 under point 2 is replaced by the header line. A percent sign directly followed by a
    // digit anywhere else would count as a place marker too; figures such as "30%," stay as they
    // are because no digit follows the sign.
    return QStringLiteral(
               "You are an expert poker coach and a careful data engineer. Synthesize a realistic, balanced CSV "
               "dataset for training a tabular classification model (XGBoost) that recommends the hero’s action "
               "from a table state.\n"
               "\n"
               "1) Output format (MUST follow exactly):\n"
               "- Comma-separated values, delimiter \",\".\n"
               "- First the header line, then 500 data rows.\n"
               "- UTF‑8, Unix line breaks (\\n), no commentary, no code fences.\n"
               "- Always 21 columns per row; use an empty string for every missing board cell.\n"
               "- Output nothing but the CSV.\n"
               "\n"
               "2) Header (names and order must match exactly):\n"
               "%1\n"
               "\n"
               "3) Types and domain:\n"
               "- action: one of fold, check, call, bet, raise, all-in (do NOT use wait).\n"
               "- street: one of preflop, flop, turn, river.\n"
               "- players_active: integer 2–9, skewed towards 5–7.\n"
               "- pot_bb, eff_stack_bb: non-negative numbers with at most two decimals.\n"
               "- rank1, rank2, b1_rank…b5_rank: A K Q J T 9 8 7 6 5 4 3 2.\n"
               "- suit1, suit2, b1_suit…b5_suit: s, h, d, c (lowercase).\n"
               "- is_suited: 1 exactly when suit1 equals suit2, else 0.\n"
               "- is_pair: 1 exactly when rank1 equals rank2, else 0.\n"
               "\n"
               "4) Street‑specific board rules:\n"
               "- preflop: all five board cells empty.\n"
               "- flop: b1–b3 filled, b4 and b5 empty.\n"
               "- turn: b1–b4 filled, b5 empty.\n"
               "- river: all five filled.\n"
               "\n"
               "5) Card integrity rules:\n"
               "- No physical card may appear both in the hero’s hand and on the board.\n"
               "- Board cards are all distinct.\n"
               "- Suited, offsuit and paired hands are allowed; compute is_suited and is_pair consistently.\n"
               "\n"
               "6) Reasonable numeric ranges (approximate):\n"
               "- pot_bb: preflop 0–6, flop 2–20, turn 4–40, river 6–80.\n"
               "- eff_stack_bb: 10–200, with about 10% short stacks (≤12 BB) and about 10% deep stacks (≥150 BB).\n"
               "\n"
               "7) Class balance (overall target, ± a few percent):\n"
               "- fold 25–30%, check 20–25%, call 15–20%, bet 10–15%, raise 10–15%, all-in 5–8%.\n"
               "- Spread the actions over all streets, not only preflop.\n"
               "\n"
               "8) Hand diversity guidelines:\n"
               "- Pocket pairs from 22 to AA, broadway hands, suited connectors and weak offsuit hands.\n"
               "- Mix suited and offsuit hands; vary players_active and eff_stack_bb.\n"
               "\n"
               "9) Street realism:\n"
               "- Preflop: mostly folds and raises, some calls, no checks unless the pot is about zero.\n"
               "- Flop and turn: checks, bets and calls, occasional raises, some all-ins for short stacks.\n"
               "- River: polarized actions (bet, raise, all-in) and folds against big pots.\n"
               "\n"
               "10) Validation:\n"
               "- Every row meets all constraints above.\n"
               "- Exactly 21 comma-separated values per row.\n"
               "- No spaces around commas.\n"
               "\n"
               "Return only the CSV content: the header line and the 500 rows.")
        .arg(headerLine());
}

QString suggestedFileName() { return QStringLiteral("strategy_sample.csv"); }

// The result of the write is handed back unchanged, so reporting a failure is up to the caller.
Expected<void> writeSampleCSV(const QString &path) { return AtomicFile::write(path, sampleCSVText().toUtf8()); }

} // namespace quorvel::guide::StrategySample
