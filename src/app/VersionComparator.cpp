/*
 * Orders version texts and decides which ones a feed may announce. compare() splits both texts at
 * the dots and walks them in step; the first component that differs in number or suffix decides.
 * isWellFormed() is a separate, stricter test that compare() does not apply itself.
 */
#include "app/VersionComparator.h"

#include <QStringList>

namespace quorvel::VersionComparator {

namespace {

struct Component {
    quint64 number = 0;
    QString suffix;
};

Component splitComponent(QStringView text)
{
    Component out;
    qsizetype i = 0;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII test.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        // Saturate instead of overflowing on absurd inputs.
        const quint64 digit = text[i].unicode() - '0';
        // Dividing the limit tests for overflow before multiplying. Once saturated the number
        // stays at UINT64_MAX, so two such components count as equal.
        out.number = out.number > (UINT64_MAX - digit) / 10 ? UINT64_MAX : out.number * 10 + digit;
        ++i;
    }
    out.suffix = text.mid(i).toString();
    return out;
}

} // namespace

std::strong_ordering compare(const QString &a, const QString &b)
{
    const QStringList left = a.trimmed().split(QLatin1Char('.'));
    const QStringList right = b.trimmed().split(QLatin1Char('.'));
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        // A missing component is 0 without a suffix, so "1.2" equals "1.2.0" but is newer than
        // "1.2.0-rc".
        const Component l = i < left.size() ? splitComponent(left[i]) : Component{};
        const Component r = i < right.size() ? splitComponent(right[i]) : Component{};
        if (l.number != r.number)
            return l.number <=> r.number;
        if (l.suffix == r.suffix)
            continue;
        // A pre-release suffix is older than the plain release.
        if (l.suffix.isEmpty())
            return std::strong_ordering::greater;
        if (r.suffix.isEmpty())
            return std::strong_ordering::less;
        // Equal suffixes were skipped above, so order is not 0 here. Suffixes compare as plain
        // text: "-rc10" comes before "-rc9".
        const int order = QString::compare(l.suffix, r.suffix, Qt::CaseSensitive);
        return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return std::strong_ordering::equal;
}

bool isWellFormed(const QString &version)
{
    if (version.isEmpty() || version.size() > kMaxLength)
        return false;
    if (!(version[0].isDigit() && version[0].unicode() < 128))
        return false;
    // Only the characters are checked, not where the dots stand: "1..2" passes, and compare()
    // reads it as 1.0.2.
    for (QChar c : version) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '.' ||
                        u == '-' || u == '+';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace quorvel::VersionComparator
