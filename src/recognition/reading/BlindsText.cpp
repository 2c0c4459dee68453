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

// The blinds carry the text's currency sign, or none: where the text shows a
// sign (on either blind or the ante), each blind begins with it, and a mark
// or a digit in its place that looks like a sign ("8", "5", "S", "§", "E")
// is that sign read wrong ("$1/81", "E500/E1K (ante £100)").
QString withSigns(const QString &read)
{
    const qsizetype slash = read.indexOf(u'/');
    const auto sign = std::find_if(read.begin(), read.end(),
                                   [](QChar c) { return c.category() == QChar::Symbol_Currency; });
    if (slash < 1 || sign == read.end())
        return read;
    QString text = read;
    for (const qsizetype at : {text.lastIndexOf(u' ', slash) + 1, slash + 1}) {
        if (at + 1 >= text.size() || text[at] == *sign || !text[at + 1].isDigit())
            continue;
        if (QStringView(u"85S\u00A7E").contains(text[at]) || text[at].category() == QChar::Symbol_Currency)
            text[at] = *sign;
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
