#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;

namespace quorvel {

// "Open online FAQ" and "Website" on the "Links & Support" page. Both are
// disabled while the product web site is not configured.
class SupportLinksRow : public QWidget {
    Q_OBJECT

public:
    SupportLinksRow(const QUrl &faq, const QUrl &website, QWidget *parent = nullptr);

    QPushButton *faqButton() const { return m_faq; }
    QPushButton *websiteButton() const { return m_website; }

signals:
    void openUrl(const QUrl &url);

private:
    QPushButton *m_faq;
    QPushButton *m_website;
};

} // namespace quorvel
