/*
 * Checks how the text tokens read in a player's seat become a name, a stack and a bet, and how
 * zones found by a model then change that choice. Each slot ending in _data fills a table, and the
 * slot with the same name minus the suffix runs once per row, fetching columns by name. Many cases
 * pass placed tokens to parseTokens and compare the chosen texts or token positions. Later ones
 * hand the resulting hypothesis, with zones, to functions that edit it in place. Coordinates are
 * fractions of the seat's area with y growing downward, and a stored token position has meaning
 * only for the token list it came from.
 */
#include "recognition/reading/PlayerAreaParser.h"

#include <QtTest>

using namespace quorvel;

namespace {
// A token whose box is centred at (midX, midY); width 0.2.
OCRToken token(const QString &text, double midY, double height = 0.1, double midX = 0.5)
{
    // Rect takes the left and top edges, so the centre is turned into a corner here: midX 0.5 and
    // midY 0.62 with height 0.1 give a box from 0.4 to 0.6 across and 0.57 to 0.67 down. The
    // confidence is fixed at 0.9, so a case that depends on how sure a reading is has to set it
    // afterwards or build the OCRToken itself.
    return OCRToken{text, Rect{midX - 0.1, midY - height / 2, 0.2, height}, 0.9f};
}

using Tokens = std::vector<OCRToken>;
using Field = std::optional<qint64>;

// Positions in the token list rather than texts, so that two tokens reading the same can still be
// told apart. An empty field means no token was chosen.
struct Chosen {
    Field name, stack, bet;
};
// Passes no detected rectangles, so the choice rests on the tokens alone.
Chosen chosen(const Tokens &tokens)
{
    const PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
    return Chosen{h.nameTokenIndex, h.stackTokenIndex, h.betTokenIndex};
}
} // namespace

// QTest keeps table values by their meta-type, so the types used as columns are declared to it.
// The macro specializes a template of Qt's own, which is why these lines stand at global scope,
// after the unnamed namespace has closed.
Q_DECLARE_METATYPE(PlayerAreaParser::TokenClass)
Q_DECLARE_METATYPE(Tokens)
Q_DECLARE_METATYPE(quorvel::Rect)

class TestPlayerAreaParser : public QObject {
    Q_OBJECT

private slots:
    // The three classes are tried on bare text, with no position involved; the parser's other
    // tests depend on them, since a word and an amount at the same height go to different fields.
    void classify_data()
    {
        using C = PlayerAreaParser::TokenClass;
        // The names and types given here must match the QFETCH lines of the test slot, and each
        // row streams its values in this column order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<C>("kind");
        QTest::newRow("plain") << "250" << C::numeric;
        QTest::newRow("decimal comma") << "12,5" << C::numeric;
        // What the amount reader reads is numeric, whatever the separators.
        QTest::newRow("english thousands") << "1,060.90" << C::numeric;
        QTest::newRow("european thousands") << "1.500,25" << C::numeric;
        QTest::newRow("currency") << "$200" << C::numeric;
        // There are no letters to make it a name, and the space splits the digits, so it is no
        // amount either. A space after a currency sign is another matter: seatLayouts expects "$
        // 350" to be taken as a bet.
        QTest::newRow("space inside") << "1 500" << C::neither;
        // The groups between the dots are one digit long, so this can be read neither as thousands
        // nor as a single decimal mark.
        QTest::newRow("bad grouping") << "1.2.3" << C::neither;
        QTest::newRow("dash") << "\u2014" << C::neither;
        QTest::newRow("latin name") << "Ann_42" << C::lettered;
        // Letters alone do not make a text lettered: a K that shortens the amount leaves it
        // numeric, while the spaced unit in "2.5 BB" below turns the text into a lettered one.
        QTest::newRow("shortened") << "2.5K" << C::numeric;
        QTest::newRow("shortened with a currency") << "$1.2K" << C::numeric;
        QTest::newRow("unit") << "2.5 BB" << C::lettered;
        QTest::newRow("cyrillic") << "\u0418\u0432\u0430\u043D" << C::lettered;
        // U+0401 and U+0451 lie on either side of the run U+0410 to U+044F that holds the other
        // basic Russian letters, so a text made of just these two counts as having no letters.
        QTest::newRow("yo is outside the range") << "\u0401\u0451" << C::neither;
        QTest::newRow("greek") << "\u03B1\u03B2" << C::neither;
    }
    void classify()
    {
        QFETCH(QString, text);
        QFETCH(PlayerAreaParser::TokenClass, kind);
        // The whole class is compared, so a text slipping from lettered to neither fails here even
        // though both mean it is not an amount.
        QCOMPARE(PlayerAreaParser::classify(text), kind);
    }

    // Each band is closed at both edges; just outside, the token is not a
    // candidate. The tokens stand off the area's middle across, where the
    // seat's only amount between the bands is no stack (see seatLayouts).
    void bandEdges_data()
    {
        // Position is judged by the token's centre. At midY 0.65 the box covers 0.60 to 0.70,
        // partly outside the stack band, and is still a stack.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("midY");
        QTest::addColumn<QString>("field"); // "" when the token is chosen as nothing
        QTest::newRow("name top edge") << "Ann" << 0.40 << "name";
        QTest::newRow("name bottom edge") << "Ann" << 0.75 << "name";
        // Over the band a word is still a name, a little way up, when the band
        // holds none: a stack boxed under the plate lifts it so.
        QTest::newRow("lifted over the name band") << "Ann" << 0.39 << "name";
        // The lift reaches from the band's top at 0.40 up to 0.30, that edge included; the next
        // row, 0.01 higher, is no name.
        QTest::newRow("lifted name's top edge") << "Ann" << 0.30 << "name";
        QTest::newRow("above the lifted name's reach") << "Ann" << 0.29 << "";
        // Under the name band a word is still a name when the band holds none.
        QTest::newRow("below name band") << "Ann" << 0.76 << "name";
        QTest::newRow("stack top edge") << "250" << 0.65 << "stack";
        // The box runs from 0.95 to 1.05, past the area's bottom edge. It still counts, since its
        // centre is at 1.0.
        QTest::newRow("stack bottom edge") << "250" << 1.0 << "stack";
        // The bet band ends at 0.55 and the stack band starts at 0.65, so an amount at 0.60 is in
        // neither.
        QTest::newRow("between bet and stack") << "250" << 0.60 << "";
        QTest::newRow("bet bottom edge") << "250" << 0.55 << "bet";
        QTest::newRow("bet top edge") << "250" << 0.10 << "bet";
        QTest::newRow("above bet band") << "250" << 0.09 << "";
        // The bet band, 0.10 to 0.55, overlaps the name band from 0.40 on. In the shared part the
        // token's class decides, so an amount there is a bet and a word a name.
        QTest::newRow("amount in name band") << "250" << 0.50 << "bet";
        // The position is inside the name band and the stack band alike, so it is the class alone
        // that keeps this text out of every field.
        QTest::newRow("neither class") << "1 500" << 0.70 << "";
    }
    void bandEdges()
    {
        QFETCH(QString, text);
        QFETCH(double, midY);
        QFETCH(QString, field);
        // With midX 0.85 the box covers 0.75 to 0.95. At midX 0.5 the 0.60 row would give a stack
        // instead of nothing, as seatLayouts shows for a lone 250.
        const Chosen c = chosen({token(text, midY, 0.1, 0.85)});
        // There is one token, so a chosen field can hold just position 0, and an empty optional
        // never equals Field(0). The chain reports the first match in the order name, stack, bet.
        QCOMPARE(c.name == Field(0) ? "name" : c.stack == Field(0) ? "stack" : c.bet == Field(0) ? "bet" : "",
                 field);
    }

    void nameChoice_data()
    {
        // Height is weighed first and position second: heights less than 0.02 apart count as the
        // same size, and then the centre nearer the area's middle wins.
        QTest::addColumn<double>("firstHeight");
        QTest::addColumn<double>("firstMidY");
        QTest::addColumn<double>("secondHeight");
        QTest::addColumn<double>("secondMidY");
        QTest::addColumn<int>("winner");
        // The heights differ by 0.015, so they count as equal. The centres are 0.20 and 0.02 from
        // 0.5, and the second token wins although it is the shorter.
        QTest::newRow("same size, nearer the middle") << 0.115 << 0.70 << 0.100 << 0.52 << 1;
        QTest::newRow("same size, first nearer") << 0.100 << 0.48 << 0.115 << 0.70 << 0;
        // Here the heights differ by 0.025, so the taller token wins although it stands 0.24 from
        // the middle and the other stands right on it.
        QTest::newRow("taller wins anywhere") << 0.100 << 0.50 << 0.125 << 0.74 << 1;
        QTest::newRow("shorter never replaces") << 0.125 << 0.74 << 0.100 << 0.50 << 0;
        // The limit itself is outside the same-size range. If 0.02 still counted as equal, the
        // first token, centred exactly at 0.50, would win.
        QTest::newRow("0.02 apart is no longer the same size") << 0.10 << 0.50 << 0.12 << 0.70 << 1;
        // Both centres are 0.05 from 0.5. The middle meant is therefore the area's: measured from
        // the name band's own middle, 0.575, the second token would be nearer and win.
        QTest::newRow("equal keeps the earlier") << 0.10 << 0.45 << 0.10 << 0.55 << 0;
        QTest::newRow("identical keeps the earlier") << 0.10 << 0.60 << 0.10 << 0.60 << 0;
    }
    void nameChoice()
    {
        QFETCH(double, firstHeight);
        QFETCH(double, firstMidY);
        QFETCH(double, secondHeight);
        QFETCH(double, secondMidY);
        QFETCH(int, winner);
        const Tokens tokens = {token("Ann", firstMidY, firstHeight), token("Bob", secondMidY, secondHeight)};
        const PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        // Position and text are stored separately in the hypothesis, so both are checked to belong
        // to the same token.
        QCOMPARE(h.nameTokenIndex, Field(winner));
        QCOMPARE(h.name, tokens[size_t(winner)].text);
    }

    void stackChoice_data()
    {
        // Both tokens always stand in the stack band, at 0.80 and 0.85, so the rows differ in text
        // and height alone.
        QTest::addColumn<QString>("first");
        QTest::addColumn<double>("firstHeight");
        QTest::addColumn<QString>("second");
        QTest::addColumn<double>("secondHeight");
        QTest::addColumn<int>("winner");
        QTest::addColumn<QString>("stored");
        // A height 0.02 greater outweighs the larger amount, 2 against 1.5. With equal heights, as
        // in the next row, the larger amount wins.
        QTest::newRow("taller small amount") << "2" << 0.10 << "1.5" << 0.12 << 1 << "1.5";
        QTest::newRow("larger amount") << "1200" << 0.10 << "250" << 0.10 << 0 << "1200";
        // The heights are 0.96 apart, and that gap beats 1200 against 250. A smaller gap need not
        // decide against a much larger amount, so height and amount are weighed together, not
        // strictly one after the other.
        QTest::newRow("height beats amount past 0.95") << "1200" << 0.01 << "250" << 0.97 << 1 << "250";
        // Amounts are stored as read, separators and all; the value comes from
        // the amount reader (12,500 is twelve thousand five hundred).
        QTest::newRow("decimal comma kept") << "1" << 0.10 << "1,5" << 0.10 << 1 << "1,5";
        // This row pins the value as well as the text: with the comma read as a decimal mark the
        // first amount would be 12.5 and lose to 13.
        QTest::newRow("thousands comma kept") << "12,500" << 0.10 << "13" << 0.10 << 0 << "12,500";
        // 218,585 has to be read as thousands to beat 59,490.49; as 218.585 it would lose.
        QTest::newRow("both separators kept") << "59,490.49" << 0.10 << "218,585" << 0.10 << 1 << "218,585";
        QTest::newRow("currency kept") << "$59,490.49" << 0.10 << "9" << 0.10 << 0 << "$59,490.49";
        QTest::newRow("equal scores keep the earlier") << "300" << 0.10 << "300" << 0.10 << 0 << "300";
    }
    void stackChoice()
    {
        QFETCH(QString, first);
        QFETCH(double, firstHeight);
        QFETCH(QString, second);
        QFETCH(double, secondHeight);
        QFETCH(int, winner);
        QFETCH(QString, stored);
        const Tokens tokens = {token(first, 0.80, firstHeight), token(second, 0.85, secondHeight)};
        const PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        QCOMPARE(h.stackTokenIndex, Field(winner));
        QCOMPARE(h.stack, stored);
    }

    void betChoice_data()
    {
        // The amounts 20 and 40 stay the same in every row while position and height vary, so the
        // winner is not settled by the amount.
        QTest::addColumn<double>("firstMidY");
        QTest::addColumn<double>("firstHeight");
        QTest::addColumn<double>("secondMidY");
        QTest::addColumn<double>("secondHeight");
        QTest::addColumn<int>("winner");
        // Higher means higher in the area: the centre at 0.20 is above the one at 0.50.
        QTest::newRow("higher wins") << 0.50 << 0.10 << 0.20 << 0.10 << 1;
        // The line is judged by centres. Both are at 0.30, though the taller box has the higher
        // top edge, 0.25 against 0.275, and the smaller token still wins.
        QTest::newRow("smaller wins on one line") << 0.30 << 0.05 << 0.30 << 0.10 << 0;
        QTest::newRow("equal keeps the earlier") << 0.30 << 0.10 << 0.30 << 0.10 << 0;
    }
    void betChoice()
    {
        QFETCH(double, firstMidY);
        QFETCH(double, firstHeight);
        QFETCH(double, secondMidY);
        QFETCH(double, secondHeight);
        QFETCH(int, winner);
        const Tokens tokens = {token("20", firstMidY, firstHeight), token("40", secondMidY, secondHeight)};
        QCOMPARE(chosen(tokens).bet, Field(winner));
    }

    // A number read on a seat's face-up card (its rank, or pips read as a
    // digit) with the seat's plate under it: whether it is taken for the bet.
    // The card spans x 0.25-0.55, y 0.05-0.65.
    void markOnACard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rect>("box");
        QTest::addColumn<bool>("bet");
        // The boxes of all three rows lie wholly inside the card's rectangle, so lying inside it
        // is not enough to reject a number.
        QTest::newRow("the card's rank") << "9" << Rect{0.27, 0.07, 0.05, 0.09} << false;
        // The box is 0.18 wide on a card 0.30 wide, a share of 0.6, so a limit at half the card's
        // width would let this digit through as a bet.
        QTest::newRow("two pips side by side read as one digit, over half the card's width")
            << "4" << Rect{0.29, 0.25, 0.18, 0.12} << false;
        // This box covers 0.8 of the rectangle's width and two thirds of its height, or 0.096 of
        // its 0.18 area, a little over half. The rectangle is then taken for a frame round the
        // number, and the bet stays.
        QTest::newRow("a number in a box round it, no card") << "40" << Rect{0.28, 0.10, 0.24, 0.40} << true;
    }
    void markOnACard()
    {
        QFETCH(QString, text);
        QFETCH(Rect, box);
        QFETCH(bool, bet);
        const Tokens tokens = {OCRToken{text, box, 0.9f}, token("Ann", 0.75), token("1,500", 0.88)};
        // The card goes in as a detected rectangle, the second argument. The same tokens with an
        // empty list would say nothing about marks on a card.
        const PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {Rect{0.25, 0.05, 0.30, 0.60}});
        // The plate must read the same in every row, so that a missing bet is due to the card and
        // not to the number having been taken for the stack.
        QCOMPARE(h.stack, QStringLiteral("1,500"));
        QCOMPARE(h.bet.has_value(), bet);
    }

    void betMayReadAsTheStack()
    {
        // A player betting 20 with 20 behind: the amount that reads as the
        // stack is the bet all the same; only the stack's own token is not.
        const Tokens tokens = {token("Ann", 0.5), token("$20", 0.80), token("$20", 0.15), token("50", 0.45)};
        const PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        QCOMPARE(h.stackTokenIndex, Field(1));
        QCOMPARE(h.stack, QStringLiteral("$20"));
        // Of the two amounts left over the stack, the one at 0.15 is above the one at 0.45, so the
        // higher wins as in betChoice.
        QCOMPARE(h.betTokenIndex, Field(2));
        QCOMPARE(h.bet, QStringLiteral("$20"));
        QCOMPARE(h.name, QStringLiteral("Ann"));
    }

    // Two amounts over the plate at one height, each (text, confidence, left
    // edge), 0.1 high: the bet chosen.
    void chipReadBesideItsBet_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<float>("firstConfidence");
        QTest::addColumn<double>("firstLeft");
        QTest::addColumn<QString>("second");
        QTest::addColumn<float>("secondConfidence");
        QTest::addColumn<double>("secondLeft");
        QTest::addColumn<QString>("bet");
        // The widths follow from the text length: "2" ends at 0.45 and "300" starts at 0.47. The
        // stray digit is close to the other amount and less sure, so it gives way; otherwise the
        // equal line and height would keep the earlier token, "2".
        QTest::newRow("a chip read as a digit before the bet") << "2" << 0.73f << 0.40 << "300" << 0.97f << 0.47
                                                               << "300";
        // Both texts have one digit, so length cannot tell chip from bet. The gap is 0.05, half
        // the text's height, and the confidences are 0.70 and 0.97.
        QTest::newRow("a chip read as a digit before a one-digit bet") << "2" << 0.70f << 0.40 << "3" << 0.97f << 0.50
                                                                       << "3";
        QTest::newRow("a chip read as a digit after the bet") << "2" << 0.74f << 0.52 << "2400" << 0.94f << 0.30
                                                              << "2400";
        // The digit ends at 0.15 and the other amount starts at 0.80. That far apart they are
        // separate amounts, and with line and height equal the earlier token is kept.
        QTest::newRow("a digit far from the other amount") << "5" << 0.90f << 0.10 << "40" << 0.95f << 0.80 << "5";
    }
    void chipReadBesideItsBet()
    {
        QFETCH(QString, first);
        QFETCH(float, firstConfidence);
        QFETCH(double, firstLeft);
        QFETCH(QString, second);
        QFETCH(float, secondConfidence);
        QFETCH(double, secondLeft);
        QFETCH(QString, bet);
        auto amount = [](const QString &text, float confidence, double left) {
            // Both amounts get the same top and height, hence the same line, which leaves
            // nearness, confidence and list order to settle the choice.
            return OCRToken{text, Rect{left, 0.10, 0.05 * text.size(), 0.1}, confidence};
        };
        const Tokens tokens = {amount(first, firstConfidence, firstLeft), amount(second, secondConfidence, secondLeft),
                               token("Ann", 0.62), token("1,500", 0.78)};
        const PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        QCOMPARE(h.stack, QStringLiteral("1,500"));
        QCOMPARE(h.bet, bet);
    }

    // A stack and a bet read as (text, confidence): each as stored.
    void centsMarkFromTheSurerAmount_data()
    {
        QTest::addColumn<QString>("stack");
        QTest::addColumn<float>("stackConfidence");
        QTest::addColumn<QString>("bet");
        QTest::addColumn<float>("betConfidence");
        QTest::addColumn<QString>("storedStack");
        QTest::addColumn<QString>("storedBet");
        // One seat is expected to use one cents mark, so the amount read with more confidence,
        // 0.97 against 0.92, lends its mark to the other. The digits stay as they were.
        QTest::newRow("the bet takes the surer stack's comma") << "7,93" << 0.97f << "0.25" << 0.92f << "7,93" << "0,25";
        // The correction works both ways: here the bet is surer by 0.02, and the stack is
        // rewritten, currency sign kept.
        QTest::newRow("the stack takes the surer bet's comma") << "$79.05" << 0.87f << "$0,50" << 0.89f << "$79,05"
                                                              << "$0,50";
        QTest::newRow("equally sure: both as read") << "83.83" << 0.95f << "1,00" << 0.95f << "83.83" << "1,00";
        // The stack shows a comma and a dot, which settles that the dot marks the cents. It keeps
        // its text although the bet is surer, 0.95 against 0.80.
        QTest::newRow("two marks tell the format") << "1,234.56" << 0.80f << "2,00" << 0.95f << "1,234.56" << "2,00";
        // Three digits after the mark make it a thousands mark. Swapping it for the stack's comma
        // would treat a bet of 2500 as if it had cents.
        QTest::newRow("a group of thousands is no cents") << "7,93" << 0.97f << "2.500" << 0.90f << "7,93" << "2.500";
    }
    void centsMarkFromTheSurerAmount()
    {
        QFETCH(QString, stack);
        QFETCH(float, stackConfidence);
        QFETCH(QString, bet);
        QFETCH(float, betConfidence);
        QFETCH(QString, storedStack);
        QFETCH(QString, storedBet);
        Tokens tokens = {token(bet, 0.15), token("Ann", 0.5), token(stack, 0.8)};
        // The order above is bet, name, stack, so positions 0 and 2 are the two amounts;
        // reordering the list would put the confidences on the wrong tokens.
        tokens[0].confidence = betConfidence;
        tokens[2].confidence = stackConfidence;
        const PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        QCOMPARE(h.stack, storedStack);
        QCOMPARE(h.bet, storedBet);
    }

    // Seats as clients lay them out, each token (text, midY, height): the name,
    // stack and bet chosen ("" for none).
    void seatLayouts_data()
    {
        // Each row is a whole seat, so the choices depend on one another: which amount is the
        // stack depends on where the name is, and the bet is picked from what remains.
        QTest::addColumn<Tokens>("tokens");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("bet");
        // The 120 is centred at 0.08, above the 0.10 edge where bandEdges finds no bet. With the
        // plate's name and stack under it, it is taken all the same.
        QTest::newRow("name over the stack, bet above the cards")
            << Tokens{token("120", 0.08), token("Ann", 0.62), token("1,500", 0.78)} << "Ann" << "1,500" << "120";
        QTest::newRow("stack over the name, bet above the cards at the top edge")
            << Tokens{token("120", 0.06), token("1,500", 0.74), token("Ann", 0.88)} << "Ann" << "1,500" << "120";
        // The centres are 0.17 apart, more than two text heights of 0.08, and 5255 at 0.61 is
        // between the bet and stack bands. It is the stack all the same, because the name stands
        // under it.
        QTest::newRow("stack over the name two heights and more apart, low in the area")
            << Tokens{token("2400", 0.11, 0.07), token("5255", 0.61, 0.08), token("Nuts", 0.78, 0.08)} << "Nuts"
            << "5255" << "2400";
        QTest::newRow("stack over the name low in the area, no bet")
            << Tokens{token("1,500", 0.80), token("Ann", 0.92)} << "Ann" << "1,500" << "";
        // An amount at 0.45 would be a bet by its band, but it stands right over the name and
        // becomes the stack. The 40 is beside the plate, from 0.8 to 1.0 across, and is left as
        // the bet.
        QTest::newRow("stack over the name in the middle, bet beside the plate")
            << Tokens{token("1,500", 0.45), token("Ann", 0.58), token("40", 0.52, 0.1, 0.9)} << "Ann" << "1,500"
            << "40";
        // By height alone "Raise" would win, 0.16 against 0.10, so action words have to be set
        // aside before names are compared.
        QTest::newRow("an action over the cards, taller than the name")
            << Tokens{token("Raise", 0.45, 0.16), token("Ann", 0.62), token("1,500", 0.78), token("40", 0.12)}
            << "Ann" << "1,500" << "40";
        QTest::newRow("an action over the cards of a plate printed the other way up")
            << Tokens{token("40", 0.05), token("All-In", 0.40, 0.16), token("1,500", 0.72), token("Ann", 0.86)}
            << "Ann" << "1,500" << "40";
        QTest::newRow("an action misread, taller than the name")
            << Tokens{token("Fol", 0.43, 0.16), token("Ann", 0.62), token("1,500", 0.78)} << "Ann" << "1,500" << "";
        QTest::newRow("an action read a letter off over the stack, the name above it")
            << Tokens{token("Foid", 0.62, 0.14), token("Ann", 0.45, 0.08), token("1,500", 0.78)} << "Ann" << "1,500"
            << "";
        QTest::newRow("an action cut after its first half over the stack")
            << Tokens{token("Sittin", 0.62, 0.14), token("Ann", 0.45, 0.08), token("1,500", 0.78)} << "Ann"
            << "1,500" << "";
        // "Folk" is one letter off an action just as "Foid" is, but there is no smaller word to
        // take its place. A near miss gives way to another candidate; it does not leave the seat
        // without a name.
        QTest::newRow("a name a letter off an action, with no smaller text")
            << Tokens{token("Folk", 0.5), token("1,500", 0.80)} << "Folk" << "1,500" << "";
        QTest::newRow("a name of small letters under its stack")
            << Tokens{token("1,00", 0.12), token("80,64", 0.70, 0.10), token("sam", 0.86, 0.05)} << "sam" << "80,64"
            << "1,00";
        QTest::newRow("an action in two words")
            << Tokens{token("Sitting Out", 0.5, 0.14), token("Ann", 0.66), token("1,500", 0.80)} << "Ann" << "1,500"
            << "";
        QTest::newRow("actions in any case")
            << Tokens{token("WINNER", 0.5, 0.14), token("ann", 0.66), token("1,500", 0.80)} << "ann" << "1,500"
            << "";
        QTest::newRow("a name at the area's foot, its stack unread")
            << Tokens{token("2.00", 0.13), token("q8panda", 0.88)} << "q8panda" << "" << "2.00";
        // An exact action word is no name even when it is the only word, unlike the near miss
        // "Folk" above.
        QTest::newRow("an action alone names nobody") << Tokens{token("Fold", 0.5), token("1,500", 0.80)} << ""
                                                       << "1,500" << "";
        // The action word has to be the whole text; finding "Bet" inside a longer word does not
        // disqualify it.
        QTest::newRow("a name that holds an action word")
            << Tokens{token("Bet4Fun", 0.5), token("1,500", 0.80)} << "Bet4Fun" << "1,500" << "";
        // The amount over the name is a little nearer, 0.20 between centres against 0.23, and
        // still is not the stack. In the next row the distances are 0.16 and 0.29, and there the
        // amount over the name is.
        QTest::newRow("a bet close over the name, the stack under it")
            << Tokens{token("1,000", 0.42, 0.12), token("Lucky_7", 0.62, 0.12), token("15,750", 0.85, 0.14)}
            << "Lucky_7" << "15,750" << "1,000";
        QTest::newRow("the stack over the name, a bet further under it")
            << Tokens{token("2,707", 0.42, 0.11), token("Lucky_7", 0.58, 0.11), token("2,000", 0.87, 0.09)}
            << "Lucky_7" << "2,707" << "2,000";
        // Both amounts are 0.20 from the name; at equal distance the one under it is the stack.
        QTest::newRow("amounts as near over and under the name")
            << Tokens{token("1,000", 0.40, 0.1), token("Lucky_7", 0.60, 0.1), token("15,750", 0.80, 0.1)}
            << "Lucky_7" << "15,750" << "1,000";
        // The token is lettered as a whole, yet the amount at its end is used, and the stored bet
        // leaves out the letters before it.
        QTest::newRow("a chip read as a word before the bet")
            << Tokens{token("SJ 350.00", 0.12), token("Ann", 0.62), token("1,500", 0.78)} << "Ann" << "1,500"
            << "350.00";
        QTest::newRow("a stack read between its box's sides as brackets")
            << Tokens{token("Ann", 0.62), token("(2.058)", 0.80)} << "Ann" << "2.058" << "";
        // A single bracket in front does not make a framed amount, so "[20" is not taken even as
        // the topmost number. The rows with "(2.058)" and "(17,97|" have a mark on both sides and
        // lose both.
        QTest::newRow("a card's corner read as a bracket and digits over the name, a bet under the plate")
            << Tokens{token("[20", 0.19), token("poker", 0.42), token("€3898", 0.57), token("€1000", 0.86)} << "poker"
            << "€3898" << "€1000";
        QTest::newRow("a stack between its box's sides read as a bracket and a bar")
            << Tokens{token("Ann", 0.62), token("(17,97|", 0.80)} << "Ann" << "17,97" << "";
        QTest::newRow("a currency sign spaced from the bet")
            << Tokens{token("$ 350", 0.12), token("Ann", 0.62), token("1,500", 0.78)} << "Ann" << "1,500" << "$ 350";
        // The amount is in the stack band, but 0.44 below the name, too far to belong to its
        // plate, so it is a bet and the stack stays empty.
        QTest::newRow("a name lifted over the band by a boxed stack left unread, a bet under it")
            << Tokens{token("Hero_jack18", 0.38, 0.08), token("£3.00", 0.82, 0.08)} << "Hero_jack18" << ""
            << "£3.00";
        QTest::newRow("a word in the band is the name before one over it")
            << Tokens{token("YOM", 0.35, 0.08), token("Slow", 0.58, 0.08)} << "Slow" << "" << "";
        // The name's box ends at 0.6 and the amount's begins at 0.8, so the amount stands beside
        // the plate. At 0.61 it is below the bet band and still becomes the bet.
        QTest::newRow("a bet beside the name below the bet band, the stack unread")
            << Tokens{token("Ann", 0.51), token("120", 0.61, 0.1, 0.9)} << "Ann" << "" << "120";
        QTest::newRow("a bet beside the plate in the stack's band, the stack unread")
            << Tokens{token("Ann", 0.51, 0.12), token("200", 0.69, 0.11, 0.8)} << "Ann" << "" << "200";
        QTest::newRow("a bet far under the plate, the stack unread")
            << Tokens{token("Ann", 0.45, 0.13), token("200", 0.855, 0.07)} << "Ann" << "" << "200";
        // Name and amount are both centred at 0.70, on one line, which makes the amount the stack
        // although it stands to the side. In the rows above, the amount beside the name sits lower
        // and is a bet.
        QTest::newRow("a stack on the name's line, right of it, no bet")
            << Tokens{token("fish_77", 0.70, 0.08, 0.25), token("250", 0.70, 0.08, 0.75)} << "fish_77" << "250" << "";
        // The centres are 0.22 apart, just over three name heights of 0.07. The amount is set
        // larger than the name, 0.11 against 0.07, and is kept as the stack.
        QTest::newRow("a stack set larger than the name, over three of the name's heights under it")
            << Tokens{token("oUpand", 0.605, 0.07), token("92.2K", 0.825, 0.11)} << "oUpand" << "92.2K" << "";
        // The "421)" is no amount but holds the stack's place, so the 1,75 beyond it, 0.43 below
        // the name, is the bet and not the stack.
        QTest::newRow("a stack misread as marks between the name and a bet far under the plate")
            << Tokens{token("Jack", 0.42, 0.13), token("421)", 0.63, 0.15), token("1,75", 0.85, 0.10)} << "Jack" << ""
            << "1,75";
        // Marks between name and amount count against the amount only if read with some
        // confidence: at 0.38 these are passed over and €10,95 remains the stack, whereas "421)"
        // above has 0.9.
        QTest::newRow("an unsure mark read off a rim between the name and its stack")
            << Tokens{token("Oz8oracle", 0.535, 0.15),
                      OCRToken{QStringLiteral("—_"), Rect{0.45, 0.61, 0.12, 0.07}, 0.38f}, token("€10,95", 0.825, 0.17)}
            << "Oz8oracle" << "€10,95" << "";
        // Both numbers are centred in the stack band. The 237 ends 0.04 left of the name's box,
        // while the 8 starts 0.32 right of it, so nearness makes 237 the stack although it was
        // read less surely.
        QTest::newRow("a piece of a name beside its stack, a bet beside the plate")
            << Tokens{OCRToken{QStringLiteral("Tier"), Rect{0.32, 0.54, 0.11, 0.20}, 0.64f},
                      OCRToken{QStringLiteral("8"), Rect{0.75, 0.64, 0.03, 0.12}, 0.96f},
                      OCRToken{QStringLiteral("237"), Rect{0.21, 0.74, 0.07, 0.14}, 0.76f}}
            << "Tier" << "237" << "8";
        QTest::newRow("a bet over the stack below the bet band, the name unread")
            << Tokens{token("2.00", 0.67, 0.08), token("177.98", 0.77, 0.09)} << "" << "177.98" << "2.00";
        QTest::newRow("a label over a plate printed the other way up, taller than the name")
            << Tokens{token("Out", 0.37, 0.14), token("192,131.44", 0.675, 0.09), token("Oracle33", 0.83, 0.10)}
            << "Oracle33" << "192,131.44" << "";
        // The word above is nearer the stack, with a gap of 0.04 against 0.06, but its confidence
        // is 0.33, so the name under the stack wins.
        QTest::newRow("an unsure text close over the stack, the name under it")
            << Tokens{OCRToken{QStringLiteral("eeePees"), Rect{0.4, 0.51, 0.2, 0.08}, 0.33f},
                      token("394,815", 0.68, 0.10), token("Zed_Baron", 0.855, 0.13)}
            << "Zed_Baron" << "394,815" << "";
        // The boxes overlap: the stack ends at 0.84 and "dais" starts at 0.79, while "x8dmitri"
        // ends 0.07 clear of the stack's top.
        QTest::newRow("a text running into the stack's box under it, the name over it")
            << Tokens{token("x8dmitri", 0.58, 0.14), token("92.78", 0.78, 0.12), token("dais", 0.85, 0.12)}
            << "x8dmitri" << "92.78" << "";
        // Being taller does not settle it here: "real" is 0.22 high, twice the height of "life73",
        // and still loses to it. The next row has a name just as tall that is kept, its rival
        // being a small word up by the bet.
        QTest::newRow("cards read as tall letters over a plate printed the other way up")
            << Tokens{token("8.75", 0.185, 0.09), token("real", 0.43, 0.22), token("29.30", 0.645, 0.09),
                      token("life73", 0.805, 0.11)}
            << "life73" << "29.30" << "8.75";
        QTest::newRow("a name far taller than its stack, a small word over the bet")
            << Tokens{token("ok", 0.12, 0.08), token("40", 0.22, 0.08), token("Ann", 0.5, 0.22), token("$5", 0.72, 0.09)}
            << "Ann" << "$5" << "40";
        QTest::newRow("an action label read as an unsure word over the plate, the name under its stack")
            << Tokens{OCRToken{QStringLiteral("nef"), Rect{0.55, 0.42, 0.29, 0.17}, 0.58f}, token("2.49", 0.685, 0.09),
                      token("AA_Ronin", 0.865, 0.11)}
            << "AA_Ronin" << "2.49" << "";
        QTest::newRow("a stack read as unsure letters in the name band, the name under it")
            << Tokens{OCRToken{QStringLiteral("ARE"), Rect{0.41, 0.64, 0.12, 0.10}, 0.50f},
                      token("J4kaiser", 0.855, 0.13)}
            << "J4kaiser" << "" << "";
        // With a letter in front, "C9,04" is not read as an amount, so the stack stays empty. The
        // €30,00 at the top is not moved into its place and remains the bet.
        QTest::newRow("a stack read with a letter for its currency sign, the name under it")
            << Tokens{token("€30,00", 0.18), token("C9,04", 0.705, 0.11), token("hero469", 0.86, 0.08)} << "hero469"
            << "" << "€30,00";
        QTest::newRow("a word running into the stack's box over it, the name apart under it")
            << Tokens{token("Cn", 0.56, 0.09), token("41.1K", 0.62, 0.08), token("Bear", 0.79, 0.09)} << "Bear"
            << "41.1K" << "";
        // The name starts at 0.75, inside the stack's box, which ends at 0.77. A slight overlap
        // does not rule a word out by itself; "ut" stands 0.10 above the stack and still loses.
        QTest::newRow("the end of an action label read alone over the plate, the name running into its stack")
            << Tokens{OCRToken{QStringLiteral("ut"), Rect{0.68, 0.37, 0.12, 0.12}, 0.88f},
                      OCRToken{QStringLiteral("$1782"), Rect{0.51, 0.59, 0.23, 0.18}, 0.9f},
                      OCRToken{QStringLiteral("joe"), Rect{0.57, 0.75, 0.08, 0.12}, 0.97f}}
            << "joe" << "$1782" << "";
        QTest::newRow("shortened amounts") << Tokens{token("$12K", 0.2), token("Ann", 0.5), token("$1.2M", 0.7)}
                                           << "Ann" << "$1.2M" << "$12K";
        // The digit, at confidence 0.57, is 0.06 from the stack's box. Once the stack is chosen it
        // would be the one amount left, and it must not become the bet.
        QTest::newRow("a box's side read as an unsure digit beside the stack in it, no bet")
            << Tokens{OCRToken{QStringLiteral("card"), Rect{0.33, 0.48, 0.09, 0.11}, 0.97f},
                      OCRToken{QStringLiteral("1"), Rect{0.13, 0.73, 0.02, 0.13}, 0.57f},
                      OCRToken{QStringLiteral("55,609.54"), Rect{0.21, 0.72, 0.32, 0.15}, 0.93f}}
            << "card" << "55,609.54" << "";
        // The 125 is centred at 0.66, in the stack band, but ends at 0.30 while the name starts at
        // 0.69, so it is a bet. The unsure 2 just left of it is dropped as a chip.
        QTest::newRow("a chip read as an unsure digit beside the one bet, off the plate, the stack unread")
            << Tokens{OCRToken{QStringLiteral("Fold"), Rect{0.68, 0.20, 0.14, 0.15}, 0.97f},
                      OCRToken{QStringLiteral("x2tilt"), Rect{0.69, 0.49, 0.12, 0.12}, 0.87f},
                      OCRToken{QStringLiteral("2"), Rect{0.14, 0.58, 0.06, 0.10}, 0.40f},
                      OCRToken{QStringLiteral("125"), Rect{0.22, 0.61, 0.08, 0.10}, 0.96f}}
            << "x2tilt" << "" << "125";
        // The digits follow the letters on the same line after a gap of 0.06, so they are treated
        // as part of the name and not as a bet; the stored name still holds the letters alone.
        QTest::newRow("a name's last digits read apart from its letters, its stack under it")
            << Tokens{OCRToken{QStringLiteral("river"), Rect{0.24, 0.42, 0.13, 0.11}, 0.96f},
                      OCRToken{QStringLiteral("049"), Rect{0.43, 0.43, 0.07, 0.11}, 0.96f},
                      OCRToken{QStringLiteral("$15,366.00"), Rect{0.24, 0.64, 0.23, 0.18}, 0.96f}}
            << "river" << "$15,366.00" << "";
        // The gap here is 0.13, as wide as the letters are high, and the digits are still not a
        // bet.
        QTest::newRow("a name's digits read apart from its letters a letter's width on, the stack misread")
            << Tokens{OCRToken{QStringLiteral("Luc"), Rect{0.07, 0.55, 0.13, 0.13}, 0.97f},
                      OCRToken{QStringLiteral("333"), Rect{0.33, 0.55, 0.13, 0.13}, 0.97f},
                      OCRToken{QStringLiteral("77"), Rect{0.26, 0.73, 0.10, 0.12}, 0.88f}}
            << "Luc" << "77" << "";
        // Compare the split names above: here the gap is 0.18 and the amount is centred at 0.695
        // against the name's 0.65, so it is a real bet.
        QTest::newRow("a bet beside the plate, lower than the name's letters")
            << Tokens{OCRToken{QStringLiteral("Master_Viking2"), Rect{0.08, 0.54, 0.48, 0.22}, 0.92f},
                      OCRToken{QStringLiteral("300"), Rect{0.74, 0.64, 0.10, 0.11}, 0.96f},
                      OCRToken{QStringLiteral("12.527"), Rect{0.23, 0.75, 0.17, 0.11}, 0.97f}}
            << "Master_Viking2" << "12.527" << "300";
        QTest::newRow("a stack read with a letter between the name and a bet far under the plate")
            << Tokens{OCRToken{QStringLiteral("tigerking1551"), Rect{0.39, 0.38, 0.54, 0.13}, 0.91f},
                      OCRToken{QStringLiteral("U2.03"), Rect{0.34, 0.48, 0.26, 0.22}, 0.62f},
                      OCRToken{QStringLiteral("0.25"), Rect{0.65, 0.81, 0.14, 0.08}, 0.95f}}
            << "tigerking1551" << "" << "0.25";
        QTest::newRow("an action label read a letter off at the area's foot, the name lifted over the band")
            << Tokens{token("Ann", 0.35, 0.08), token("Foid", 0.85, 0.12)} << "Ann" << "" << "";
        QTest::newRow("the seat's only amount between the bands, in the area's middle, the name unread")
            << Tokens{token("250", 0.60)} << "" << "250" << "";
        // The middle half runs from 0.25 to 0.75, with 0.75 included; the next row, 0.01 further
        // right, gives nothing.
        QTest::newRow("the seat's only amount between the bands, at the edge of the area's middle half")
            << Tokens{token("250", 0.60, 0.1, 0.75)} << "" << "250" << "";
        QTest::newRow("the seat's only amount between the bands, off the area's middle half")
            << Tokens{token("250", 0.60, 0.1, 0.76)} << "" << "" << "";
        // With no name to measure from, the bands would make the upper amount the bet and the
        // lower the stack. The much larger amount over the smaller one reverses this.
        QTest::newRow("a plate's line in the name band over a smaller bet under the plate, the name unread")
            << Tokens{token("13,192.17", 0.51), token("400.00", 0.80)} << "" << "13,192.17" << "400.00";
        // The lower amount is the larger, 183 against 4,94, but its confidence of 0.27 keeps it
        // from being the stack.
        QTest::newRow("a stack read surely over an amount read unsurely, the name unread")
            << Tokens{OCRToken{QStringLiteral("4,94"), Rect{0.35, 0.65, 0.26, 0.11}, 0.96f},
                      OCRToken{QStringLiteral("183"), Rect{0.57, 0.80, 0.16, 0.10}, 0.27f}}
            << "" << "4,94" << "183";
        QTest::newRow("the plate's amount over the stack's band, a bet under the plate, the name unread")
            << Tokens{OCRToken{QStringLiteral("3.44K"), Rect{0.10, 0.53, 0.32, 0.11}, 0.88f},
                      OCRToken{QStringLiteral("600"), Rect{0.50, 0.80, 0.13, 0.07}, 0.97f}}
            << "" << "3.44K" << "600";
    }
    void seatLayouts()
    {
        QFETCH(Tokens, tokens);
        QFETCH(QString, name);
        QFETCH(QString, stack);
        QFETCH(QString, bet);
        const PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        // An empty optional becomes a null QString, which compares equal to the "" in the table,
        // so "" stands for a field that was not found.
        QCOMPARE(h.name.value_or(QString()), name);
        QCOMPARE(h.stack.value_or(QString()), stack);
        QCOMPARE(h.bet.value_or(QString()), bet);
    }

    void noTokensGiveNothing()
    {
        const PlayerHypothesis h = PlayerAreaParser::parseTokens({}, {});
        QVERIFY(!h.name && !h.stack && !h.bet);
        QVERIFY(!h.nameTokenIndex && !h.stackTokenIndex && !h.betTokenIndex);
        QVERIFY(!h.cardsLabels && !h.cardsCrops && !h.cardsHashes && !h.cardsSuggested);
        // With no detected rectangles the parser supplies two default card places, mirrored about
        // the area's middle: 0.26 to 0.48 and 0.52 to 0.74. Vectors compare in order, so the left
        // card has to come first.
        QCOMPARE(h.cardsRects, (std::vector<Rect>{Rect{0.26, 0.05, 0.22, 0.32}, Rect{0.52, 0.05, 0.22, 0.32}}));
    }

    void detectedRectanglesReplaceTheDefaults()
    {
        // Three rectangles go in, one more than the defaults, to show that the list is taken over
        // whole and in order, neither cut to two nor added to.
        const std::vector<Rect> detected = {Rect{0.1, 0.1, 0.2, 0.3}, Rect{0.4, 0.1, 0.2, 0.3}, Rect{0.7, 0.1, 0.2, 0.3}};
        QCOMPARE(PlayerAreaParser::parseTokens({token("Ann", 0.5)}, detected).cardsRects, detected);
    }

    void intersectionOverUnion_data()
    {
        QTest::addColumn<Rect>("a");
        QTest::addColumn<Rect>("b");
        QTest::addColumn<double>("iou");
        QTest::newRow("same") << Rect{0.1, 0.1, 0.4, 0.2} << Rect{0.1, 0.1, 0.4, 0.2} << 1.0;
        // The overlap is 0.5 by 0.25, or 0.125, and the union is the larger box's 0.25, hence 0.5.
        QTest::newRow("half") << Rect{0, 0, 0.5, 0.5} << Rect{0, 0, 0.5, 0.25} << 0.5;
        QTest::newRow("touching edges") << Rect{0, 0, 0.5, 0.5} << Rect{0.5, 0, 0.5, 0.5} << 0.0;
        QTest::newRow("apart") << Rect{0, 0, 0.1, 0.1} << Rect{0.5, 0.5, 0.1, 0.1} << 0.0;
        // A box without area has no overlap to count even when it lies inside the other, so the
        // result is zero and not a match.
        QTest::newRow("zero-size inside") << Rect{0, 0, 0.5, 0.5} << Rect{0.2, 0.2, 0, 0} << 0.0;
    }
    void intersectionOverUnion()
    {
        QFETCH(Rect, a);
        QFETCH(Rect, b);
        QFETCH(double, iou);
        QCOMPARE(PlayerAreaParser::intersectionOverUnion(a, b), iou);
        // Swapping the boxes must not change the result, so callers need not care which one is the
        // zone.
        QCOMPARE(PlayerAreaParser::intersectionOverUnion(b, a), iou);
    }

    // Zone (0.1, 0.1, 0.4, 0.2) against token (0.1, 0.1, 0.2, 0.2): IoU 0.5, centres 0.1 apart.
    void matchAtThresholds_data()
    {
        QTest::addColumn<double>("iouThreshold");
        QTest::addColumn<double>("centerMaxDist");
        QTest::addColumn<bool>("matches");
        // A distance limit of 0 rules out the match by centres, which are 0.1 apart, so this row
        // passes through the IoU test alone and shows that reaching the threshold is enough.
        QTest::newRow("IoU exactly at threshold") << 0.5 << 0.0 << true;
        QTest::newRow("IoU just under, centre too far") << 0.5001 << 0.0999 << false;
        // The IoU of 0.5 misses 0.6, so the token is found by its centre, and a distance equal to
        // the limit still counts.
        QTest::newRow("IoU under, centre exactly at limit") << 0.6 << 0.1 << true;
        QTest::newRow("IoU under, centre within") << 0.6 << 0.12 << true;
    }
    void matchAtThresholds()
    {
        QFETCH(double, iouThreshold);
        QFETCH(double, centerMaxDist);
        QFETCH(bool, matches);
        const Tokens tokens = {OCRToken{"Ann", Rect{0.1, 0.1, 0.2, 0.2}, 0.9f}};
        const auto match = PlayerAreaParser::matchTokenToZone(Rect{0.1, 0.1, 0.4, 0.2}, tokens, iouThreshold, centerMaxDist);
        QCOMPARE(match, matches ? std::optional<qsizetype>(0) : std::nullopt);
    }

    void matchPicksBestThenEarliest()
    {
        const Rect zone{0.2, 0.2, 0.2, 0.2};
        // Overlap: the better IoU wins over an earlier, weaker one.
        const Tokens overlapping = {OCRToken{"a", Rect{0.3, 0.2, 0.2, 0.2}, 1}, OCRToken{"b", zone, 1}};
        // Token "a" is shifted by half its width: overlap 0.02 over a union of 0.06 gives about
        // 0.33, enough to pass 0.3. Taking the first token over the threshold would therefore
        // return 0.
        QCOMPARE(PlayerAreaParser::matchTokenToZone(zone, overlapping, 0.3, 0.12), std::optional<qsizetype>(1));
        // Equal IoU: the earlier token.
        const Tokens twins = {OCRToken{"a", zone, 1}, OCRToken{"b", zone, 1}};
        QCOMPARE(PlayerAreaParser::matchTokenToZone(zone, twins, 0.3, 0.12), std::optional<qsizetype>(0));
        // No overlap: the nearest centre, the earlier on equal distances (both 0.25 here).
        const Rect square{0.25, 0.25, 0.25, 0.25};
        // The square's centre is (0.375, 0.375), and the centres of "left" and "right" are at
        // 0.125 and 0.625 across on the same line. These coordinates are sixteenths, exact in
        // binary, so the tie is a true one and not a matter of rounding.
        const Tokens apart = {OCRToken{"far", Rect{0.8, 0.8, 0.1, 0.1}, 1},
                              OCRToken{"left", Rect{0.0625, 0.3125, 0.125, 0.125}, 1},
                              OCRToken{"right", Rect{0.5625, 0.3125, 0.125, 0.125}, 1}};
        QCOMPARE(PlayerAreaParser::matchTokenToZone(square, apart, 0.3, 0.3), std::optional<qsizetype>(1));
        // Both nearest centres are 0.25 away, beyond the limit of 0.2, so the nearest token is not
        // returned regardless of distance.
        QCOMPARE(PlayerAreaParser::matchTokenToZone(square, apart, 0.3, 0.2), std::nullopt);
        // Nothing to match.
        QCOMPARE(PlayerAreaParser::matchTokenToZone(std::nullopt, twins, 0.3, 0.12), std::nullopt);
        // The loosest thresholds cannot produce a match out of an empty list.
        QCOMPARE(PlayerAreaParser::matchTokenToZone(zone, {}, 0.0, 1.0), std::nullopt);
    }

    void zonesOverrideTheBands_data()
    {
        QTest::addColumn<QStringList>("labels"); // one zone per label, each over token 1 ("Bob"), then token 3 ("900")
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stack");
        QTest::newRow("no zones") << QStringList{} << "Ann" << "1,500";
        // Labels match without regard to case but must be the whole word, so "player_name" further
        // down has no effect.
        QTest::newRow("Name") << QStringList{"Name"} << "Bob" << "1,500";
        QTest::newRow("NAME") << QStringList{"NAME"} << "Bob" << "1,500";
        QTest::newRow("player_name is no zone") << QStringList{"player_name"} << "Ann" << "1,500";
        QTest::newRow("no label") << QStringList{""} << "Ann" << "1,500";
        // A zone may make a lettered token the stack.
        QTest::newRow("stack over a name") << QStringList{"stack"} << "Ann" << "Bob";
        // Zones are applied in order. The first points at "Bob" and the second at "9,00", and the
        // second replaces what the first had set.
        QTest::newRow("the later stack zone counts") << QStringList{"stack", "stack"} << "Ann" << "9,00";
    }
    void zonesOverrideTheBands()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, name);
        QFETCH(QString, stack);
        // By the bands alone "Ann" beats "Bob", which is smaller and higher up, and "1,500" beats
        // the smaller "9,00". Any other result in the table must therefore come from a zone.
        const Tokens tokens = {token("Ann", 0.5, 0.12), token("Bob", 0.3, 0.05, 0.2), token("1,500", 0.85),
                               token("9,00", 0.7, 0.05, 0.8)};
        PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        QCOMPARE(h.stack, QStringLiteral("1,500"));
        std::vector<DetectedRect> zones;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const OCRToken &target = tokens[i == 0 ? 1 : 3];
            zones.push_back(DetectedRect{target.box, 0.9f,
                                         labels[i].isEmpty() ? std::nullopt : std::optional<QString>(labels[i])});
        }
        // The hypothesis is changed in place. The tokens have to be the list it was parsed from,
        // because the positions already stored refer to that list.
        PlayerAreaParser::applyZoneDetections(zones, tokens, h, 0.3, 0.12);
        QCOMPARE(h.name, name);
        QCOMPARE(h.stack, stack);
        // Each text comes with the position of its token.
        QCOMPARE(tokens[size_t(*h.nameTokenIndex)].text, name);
        // The stored stack is the text after storedAmountText, so the token's text goes through
        // the same function before it is compared.
        QCOMPARE(PlayerAreaParser::storedAmountText(tokens[size_t(*h.stackTokenIndex)].text), stack);
    }

    // A bet chosen by the bands and the zones the model found (labels, each
    // boxing the bet's token): whether the bet stays.
    void shortBetBoxedNowhere_data()
    {
        QTest::addColumn<QString>("bet");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("kept");
        // A bet of one or two characters is dropped when the model boxed the stack but no bet: it
        // found an amount on this seat and did not see this one.
        QTest::newRow("a digit, the name and the stack boxed") << "2" << QStringList{"name", "stack"} << false;
        QTest::newRow("two digits, the stack and a card boxed") << "10" << QStringList{"Stack", "c1"} << false;
        QTest::newRow("a digit, nothing boxed") << "2" << QStringList{} << true;
        // A name and a card without any amount say nothing about whether the model would have
        // boxed a bet, so the digit stays.
        QTest::newRow("a digit, a card and the name boxed, no amount") << "2" << QStringList{"c1", "name"} << true;
        QTest::newRow("a digit boxed as a bet") << "2" << QStringList{"stack", "Bet"} << true;
        // The currency sign counts towards the length, which makes this text long enough to stay
        // without a bet zone.
        QTest::newRow("three characters, the stack boxed") << "$20" << QStringList{"stack"} << true;
    }
    void shortBetBoxedNowhere()
    {
        QFETCH(QString, bet);
        QFETCH(QStringList, labels);
        QFETCH(bool, kept);
        const Tokens tokens = {token(bet, 0.1), token("Ann", 0.6), token("1,500", 0.8)};
        PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        QCOMPARE(h.bet, bet);
        std::vector<DetectedRect> zones;
        // Every zone lies on the bet's own token, so it is the labels, not the places, that decide
        // between the rows.
        for (const QString &label : labels)
            zones.push_back(DetectedRect{tokens[0].box, 0.9f, label});
        PlayerAreaParser::dropShortBetBoxedNowhere(zones, h);
        QCOMPARE(h.bet.has_value(), kept);
        // Text and position have to go together; a position left behind would point at a token
        // that is no longer the bet.
        QCOMPARE(h.betTokenIndex.has_value(), kept);
        QCOMPARE(h.stack, QStringLiteral("1,500"));
    }

    void betZoneWithoutMatchKeepsTheBandChoice()
    {
        // (The bet stands well above the name: an amount right over it would be
        // the stack of a plate printed the other way up.)
        const Tokens tokens = {token("Ann", 0.5), token("40", 0.15)};
        PlayerHypothesis h = PlayerAreaParser::parseTokens(tokens, {});
        // The zone's centre is (0.025, 0.925), far from both tokens and overlapping neither, so it
        // matches nothing. A zone without a token must leave the earlier choice alone and not
        // clear it.
        const DetectedRect farZone{Rect{0.0, 0.9, 0.05, 0.05}, 0.9f, QStringLiteral("bet")};
        PlayerAreaParser::applyZoneDetections({farZone}, tokens, h, 0.3, 0.12);
        QCOMPARE(h.bet, QStringLiteral("40"));
        QCOMPARE(h.betTokenIndex, Field(1));
        // A bet zone over a token with a comma stores it as read, like the bands do.
        const Tokens more = {token("Ann", 0.5), token("40", 0.15), token("2,5", 0.2, 0.05, 0.8)};
        // The same hypothesis is used again with a longer list. Its stored positions remain right
        // because "Ann" and "40" keep places 0 and 1.
        PlayerAreaParser::applyZoneDetections({DetectedRect{more[2].box, 0.9f, QStringLiteral("Bet")}}, more, h, 0.3,
                                              0.12);
        QCOMPARE(h.bet, QStringLiteral("2,5"));
        QCOMPARE(h.betTokenIndex, Field(2));
    }

    void zonesMustFitTheirTokens_data()
    {
        // This filter looks at the label and the text beneath it together, and is a step apart
        // from applying zones: applyZoneDetections itself will make a word the stack, as
        // zonesOverrideTheBands shows.
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("over"); // the token the zone lies on, -1 for none
        QTest::addColumn<bool>("kept");
        QTest::newRow("name over a name") << "Name" << 0 << true;
        QTest::newRow("name over the stack") << "name" << 1 << false;
        QTest::newRow("name over an action label") << "name" << 2 << false;
        QTest::newRow("stack over the stack") << "stack" << 1 << true;
        QTest::newRow("stack over the name") << "STACK" << 0 << false;
        QTest::newRow("bet over the pot's line") << "bet" << 3 << false;
        // The text is a chip and an amount in one token. parseTokens can take 350.00 out of such a
        // text, but a bet zone over it is not kept.
        QTest::newRow("bet over a chip and its amount") << "bet" << 4 << false;
        // Card zones are not held to the text beneath them, so one lying over a name passes.
        QTest::newRow("a card over a name") << "c1" << 0 << true;
        QTest::newRow("a zone over no token") << "name" << -1 << true;
    }
    void zonesMustFitTheirTokens()
    {
        QFETCH(QString, label);
        QFETCH(int, over);
        QFETCH(bool, kept);
        const Tokens tokens = {token("Ann", 0.6), token("1,500", 0.85), token("Fold", 0.3, 0.1, 0.2),
                               token("TOTAL: 202", 0.05), token("SJ 350.00", 0.3, 0.1, 0.8)};
        // For -1 the box goes to the lower left corner, overlapping no token and more than 0.12
        // from every centre. A zone with nothing beneath it cannot be contradicted and is kept.
        const Rect box = over < 0 ? Rect{0.0, 0.9, 0.05, 0.05} : tokens[size_t(over)].box;
        const std::vector<DetectedRect> zones{DetectedRect{box, 0.9f, label}};
        // One zone goes in, so the size is 1 when it is kept and 0 when it is dropped, which is
        // what the bool converts to.
        QCOMPARE(PlayerAreaParser::zonesFittingTheirTokens(zones, tokens, 0.3, 0.12).size(), size_t(kept));
    }
};

// The generated main starts a QCoreApplication without any GUI, so the test needs no display. The
// moc output is included below because the Q_OBJECT class is defined in a source file, and it has
// to come after the class.
QTEST_GUILESS_MAIN(TestPlayerAreaParser)
#include "test_player_area_parser.moc"
