#include "recognition/reading/BlindsText.h"

namespace quorvel {

QString BlindsText::settled(const QString &read)
{
    if (!read.endsWith(u')') || read.contains(u'('))
        return read;
    const qsizetype ante = read.lastIndexOf(QLatin1String("ante"), -1, Qt::CaseInsensitive);
    if (ante < 1)
        return read;
    QString text = read;
    const QChar before = text[ante - 1];
    if (before == u' ') {
        text.insert(ante, u'(');
    } else if ((before == u'[' || before == u'{' || before == u'C') && (ante == 1 || text[ante - 2] == u' ')) {
        text[ante - 1] = u'(';
    }
    return text;
}

} // namespace quorvel
