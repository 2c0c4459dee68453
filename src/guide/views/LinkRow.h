#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;

namespace quorvel {

// A download link: a download symbol and the link's title. A row whose address
// is not configured (or not https) shows its title disabled and opens nothing.
class LinkRow : public QWidget {
    Q_OBJECT

public:
    LinkRow(const QString &title, const QUrl &url, QWidget *parent = nullptr);

    QPushButton *link() const { return m_link; }
    QUrl url() const { return m_url; }

signals:
    void openUrl(const QUrl &url);

private:
    QUrl m_url;
    QPushButton *m_link;
};

} // namespace quorvel
