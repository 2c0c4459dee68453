/*
 * Places two buttons in a flow layout and gives both the same treatment in one loop: each is
 * enabled, described and connected according to its own address. A click on either emits the
 * shared openUrl signal, and the address it carries tells the receiver which was pressed.
 */
#include "guide/views/SupportLinksRow.h"

#include "guide/GuideLinks.h"
#include "widgets/controls/FlowLayout.h"
#include "widgets/style/SymbolGlyph.h"

#include <QPushButton>

namespace quorvel {

SupportLinksRow::SupportLinksRow(const QUrl &faq, const QUrl &website, QWidget *parent) : QWidget(parent)
{
    auto *layout = new FlowLayout(this, 8);

    m_faq = new QPushButton(SymbolGlyph::icon(QStringLiteral("safari"), palette().color(QPalette::ButtonText)),
                            QStringLiteral("Open online FAQ"), this);
    m_faq->setObjectName(QStringLiteral("openFAQButton"));
    m_website = new QPushButton(QStringLiteral("Website"), this);
    m_website->setObjectName(QStringLiteral("websiteButton"));
    m_website->setFlat(true);
    m_website->setStyleSheet(QStringLiteral("QPushButton { border: none; color: palette(link); padding: 4px 6px; }"
                                            "QPushButton:disabled { color: palette(placeholder-text); }"));
    layout->addWidget(m_faq);
    layout->addWidget(m_website);

    // The pairs hold copies of the addresses and exist only for the loop, so the click handler
    // below captures its address by value.
    for (const auto &[button, url] : {std::pair{m_faq, faq}, std::pair{m_website, website}}) {
        const bool openable = guide::GuideLinks::isOpenable(url);
        button->setEnabled(openable);
        button->setToolTip(openable ? url.toString() : QStringLiteral("The product web site is not configured."));
        if (openable)
            button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, url] {
            // Tested again because faqButton() and websiteButton() expose the buttons, whose
            // enabled state other code can change.
            if (guide::GuideLinks::isOpenable(url))
                emit openUrl(url);
        });
    }
}

} // namespace quorvel
