#pragma once

#include <QString>
#include <QUrl>

namespace quorvel::guide {

// The two addresses behind the guide's links, both from the build's settings: the
// product web site and the host the ready-made models are downloaded from. The
// guide opens https addresses only; anything else leaves its links disabled.
class GuideLinks {
public:
    GuideLinks() = default;
    GuideLinks(const QString &websiteAddress, const QString &modelDownloadAddress);

    // The site's home page, or invalid when not configured.
    QUrl website() const { return m_website; }
    // A page of the site ("/faq"), or invalid when the site is not configured.
    QUrl sitePage(const QString &path) const;
    // A model file at the top level of the download host, or invalid.
    QUrl download(const QString &fileName) const;
    // Whether the build names a download host the guide can open.
    bool hasDownloads() const { return m_downloads.isValid(); }

    // An address as the pages write it: host and path, without the scheme
    // ("quorvel.example/faq"); "—" for an invalid one.
    static QString shownAddress(const QUrl &url);
    // An absolute https address with a host.
    static bool isOpenable(const QUrl &url);

private:
    QUrl m_website;
    QUrl m_downloads;
};

} // namespace quorvel::guide
