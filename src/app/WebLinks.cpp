/*
 * Decides which addresses may be opened or contacted, and derives the web site's page links from
 * one base address. siteLinks parses the base once and passes it to page for each link. page tests
 * with isBrowsable both before and after it edits the path, so a bad base yields invalid URLs
 * instead of an error.
 */
#include "app/WebLinks.h"

#include <QHostAddress>

namespace quorvel::WebLinks {

bool isBrowsable(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool isSecureService(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

QUrl page(const QUrl &base, const QString &path)
{
    if (!isBrowsable(base))
        return QUrl();
    QUrl url = base;
    QString basePath = url.path();
    // A base path of "/app//" shrinks to "/app", so "/faq" gives "/app/faq"; a bare "/" becomes
    // empty.
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return isBrowsable(url) ? url : QUrl();
}

} // namespace

SiteLinks siteLinks(const QString &baseAddress)
{
    const QUrl base(baseAddress.trimmed(), QUrl::StrictMode);
    return SiteLinks{
        page(base, QStringLiteral("/terms-and-conditions")),
        page(base, QStringLiteral("/privacy")),
        page(base, QStringLiteral("/faq")),
        page(base, QStringLiteral("/en/download")),
    };
}

} // namespace quorvel::WebLinks
