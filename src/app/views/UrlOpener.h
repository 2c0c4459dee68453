#pragma once

#include <QUrl>

#include <functional>

namespace quorvel {

// Hands an address to the user's browser. Views take one so tests can see which
// address a link opens without starting a browser.
using UrlOpener = std::function<void(const QUrl &)>;

// The desktop's default browser; refuses anything but http(s) with a host.
UrlOpener desktopUrlOpener();

} // namespace quorvel
