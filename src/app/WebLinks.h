#pragma once

#include <QString>
#include <QUrl>

namespace quorvel::WebLinks {

// Whether an address may be handed to the browser: http or https with a host.
bool isBrowsable(const QUrl &url);

// Whether a service address is safe to talk to: https, or plain http to this
// machine only (loopback test servers).
bool isSecureService(const QUrl &url);

// The product web site's pages. Each is invalid when the site's base address is
// not configured or is not a browsable address.
struct SiteLinks {
    QUrl termsURL;
    QUrl privacyURL;
    QUrl faqURL;
    QUrl downloadURL;
};

// The base address followed by "/terms-and-conditions", "/privacy", "/faq" and
// "/en/download"; a trailing "/" of the base is not doubled.
SiteLinks siteLinks(const QString &baseAddress);

} // namespace quorvel::WebLinks
