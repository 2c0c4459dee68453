/*
 * Turns the configured addresses into https links, with an invalid QUrl as the sign of failure.
 * The constructor normalises both bases, below() appends a path to one of them, and isOpenable()
 * is applied to the base as well as to the result.
 */
#include "guide/GuideLinks.h"

namespace quorvel::guide {

namespace {

QUrl httpsBase(const QString &address)
{
    QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!GuideLinks::isOpenable(url) || !url.query().isEmpty() || !url.fragment().isEmpty() || !url.userInfo().isEmpty())
        return QUrl();
    QString path = url.path();
    // A base path of /docs/ becomes /docs, so adding /faq gives /docs/faq and not /docs//faq.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

QUrl below(const QUrl &base, const QString &path)
{
    if (!base.isValid())
        return QUrl();
    QUrl url = base;
    url.setPath(base.path() + path);
    return GuideLinks::isOpenable(url) ? url : QUrl();
}

} // namespace

GuideLinks::GuideLinks(const QString &websiteAddress, const QString &modelDownloadAddress)
    : m_website(httpsBase(websiteAddress)), m_downloads(httpsBase(modelDownloadAddress))
{
}

QUrl GuideLinks::sitePage(const QString &path) const { return below(m_website, path); }

QUrl GuideLinks::download(const QString &fileName) const
{
    // Only a plain file name: the files lie at the top level of the host.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.startsWith(QLatin1Char('.')))
        return QUrl();
    return below(m_downloads, QLatin1Char('/') + fileName);
}

QString GuideLinks::shownAddress(const QUrl &url)
{
    if (!isOpenable(url))
        return QStringLiteral("—");
    QString shown = url.host();
    // port() is -1 when the address names no port, and the text then omits it.
    if (url.port() != -1)
        shown += QLatin1Char(':') + QString::number(url.port());
    return shown + url.path();
}

bool GuideLinks::isOpenable(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace quorvel::guide
