/*
 * Builds one row from a glyph and a flat button drawn as a text link, and turns a click into the
 * openUrl signal; opening the address is left to whoever is connected. The address is given once,
 * so the enabled state, cursor and tooltip are all chosen in the constructor.
 */
#include "guide/views/LinkRow.h"

#include "guide/GuideLinks.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quorvel {

LinkRow::LinkRow(const QString &title, const QUrl &url, QWidget *parent) : QWidget(parent), m_url(url)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *glyph = new QLabel(this);
    glyph->setPixmap(SymbolGlyph::icon(QStringLiteral("arrow.down.circle"), AppStyle::secondary(), 16).pixmap(16, 16));
    layout->addWidget(glyph);

    m_link = new QPushButton(title, this);
    m_link->setObjectName(QStringLiteral("downloadLink"));
    m_link->setFont(AppStyle::subheadline());
    m_link->setFlat(true);
    m_link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); text-align: left; }"
                                         "QPushButton:disabled { color: palette(placeholder-text); }"));
    const bool openable = guide::GuideLinks::isOpenable(url);
    m_link->setEnabled(openable);
    if (openable) {
        m_link->setCursor(Qt::PointingHandCursor);
        m_link->setToolTip(url.toString());
    } else {
        m_link->setToolTip(QStringLiteral("The model download address is not configured."));
    }
    layout->addWidget(m_link);
    layout->addStretch(1);

    // The address is tested again on each click because link() hands the button out and other code
    // could enable it; openUrl still carries only an address that passes.
    connect(m_link, &QPushButton::clicked, this, [this] {
        if (guide::GuideLinks::isOpenable(m_url))
            emit openUrl(m_url);
    });
}

} // namespace quorvel
