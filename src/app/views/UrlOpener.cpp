/*
 * Tests each address when it is opened and silently drops those not browsable.
 */
#include "app/views/UrlOpener.h"

#include "app/WebLinks.h"

#include <QDesktopServices>

namespace quorvel {

UrlOpener desktopUrlOpener()
{
    return [](const QUrl &url) {
        if (WebLinks::isBrowsable(url))
            QDesktopServices::openUrl(url);
    };
}

} // namespace quorvel
