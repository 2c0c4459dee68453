#include "recognition/reading/BlindsText.h"

#include <algorithm>

namespace quorvel {

namespace {

// Whether a word is the label, or reads as it with one character changed or
// left out ("llinds", "B1inds", "linds", "L").
bool readsAs(QStringView word, QStringView label)
{
    if (word.size() == label.size()) {
        qsizetype differ = 0;
        for (qsizetype i = 0; i < word.size(); ++i)
            differ += word[i] != label[i];
        return differ <= 1;
    }
    if (word.size() + 1 != label.size())
        return false;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (word.left(i) == label.left(i) && word.mid(i) == label.mid(i + 1))
            return true;
    }
    return false;
}

// The text with its label read as printed: a first word that reads as
// "Blinds" or "Stakes", or letters run into the amounts that read as "NL"
// ("L$1/$1", "NL$5/$10"), which a space then parts from them.
QString withLabel(const QString &read)
{
    const qsizetype space = read.indexOf(u' ');
    const qsizetype wordEnd = space < 0 ? read.size() : space;
    const qsizetype colon = wordEnd > 0 && read[wordEnd - 1] == u':' ? 1 : 0;
    const QStringView word = QStringView(read).left(wordEnd - colon);
    for (const QString &label : {QStringLiteral("Blinds"), QStringLiteral("Stakes")}) {
        if (readsAs(word, label))
            return label + read.mid(word.size());
    }
    qsizetype letters = 0;
    while (letters < read.size() && read[letters].isLetter())
        ++letters;
    if (letters > 0 && letters < read.size()
        && (read[letters].isDigit() || read[letters].category() == QChar::Symbol_Currency)
        && readsAs(QStringView(read).left(letters), u"NL"))
        return QStringLiteral("NL ") + read.mid(letters);
    return read;
}

// The amount a blind starts with at `at`, past a currency sign: its digits
// with a point or comma before one or two last digits taken as cents, and
// "K" or "M" after them; -1 where no digit follows.
double blindValue(QStringView text, qsizetype at)
{
    if (at < text.size() && text[at].category() == QChar::Symbol_Currency)
        ++at;
    double value = 0;
    int digits = 0, afterSeparator = -1;
    for (; at < text.size() && (text[at].isDigit() || text[at] == u'.' || text[at] == u','); ++at) {
        if (text[at].isDigit()) {
            value = 10 * value + text[at].digitValue();
            ++digits;
            if (afterSeparator >= 0)
                ++afterSeparator;
        } else {
            afterSeparator = 0;
        }
    }
    if (digits == 0)
        return -1;
    if (afterSeparator == 1 || afterSeparator == 2)
        value /= afterSeparator == 1 ? 10 : 100;
    if (at < text.size() && (text[at] == u'K' || text[at] == u'M'))
        value *= text[at] == u'K' ? 1e3 : 1e6;
    return value;
}

// Whether a big blind stands to its small one as blinds do: as large, or a
// few times larger.
bool blindsAgree(QStringView text, qsizetype small, qsizetype big)
{
    const double first = blindValue(text, small), second = blindValue(text, big);
    return first > 0 && second >= first && second <= 4 * first;
}

// The blinds carry the text's currency sign, or none: where the text shows a
// sign (on either blind or the ante), each blind begins with it, and a mark
// in its place that looks like a sign ("S", "§", "E") is that sign read
// wrong ("E500/E1K (ante £100)"). A digit there ("8", "5") is the sign only
// where the blinds then agree and did not before ("$1/81" is "$1/$1", but
// "$25/50" stays).
QString withSigns(const QString &read)
{
    const qsizetype slash = read.indexOf(u'/');
    const auto sign = std::find_if(read.begin(), read.end(),
                                   [](QChar c) { return c.category() == QChar::Symbol_Currency; });
    if (slash < 1 || sign == read.end())
        return read;
    QString text = read;
    const qsizetype small = text.lastIndexOf(u' ', slash) + 1, big = slash + 1;
    for (const qsizetype at : {small, big}) {
        if (at + 1 >= text.size() || text[at] == *sign || !text[at + 1].isDigit())
            continue;
        if (text[at].isDigit()) {
            if (!QStringView(u"85").contains(text[at]) || blindsAgree(text, small, big))
                continue;
            QString signed_ = text;
            signed_[at] = *sign;
            if (blindsAgree(signed_, small, big))
                text = signed_;
        } else if (QStringView(u"S\u00A7E").contains(text[at]) || text[at].category() == QChar::Symbol_Currency) {
            text[at] = *sign;
        }
    }
    return text;
}

} // namespace

QString BlindsText::settled(const QString &read)
{
    QString text = withSigns(withLabel(read));
    if (!text.endsWith(u')') || text.contains(u'('))
        return text;
    const qsizetype ante = text.lastIndexOf(QLatin1String("ante"), -1, Qt::CaseInsensitive);
    if (ante < 1)
        return text;
    const QChar before = text[ante - 1];
    if (before == u' ') {
        text.insert(ante, u'(');
    } else if ((before == u'[' || before == u'{' || before == u'C') && (ante == 1 || text[ante - 2] == u' ')) {
        text[ante - 1] = u'(';
    }
    return text;
}

} // namespace quorvel
