/*
 * Turns the packager's preprocessor definitions into trimmed strings. A macro that is not defined
 * falls back to an empty literal, so its accessor returns an empty string and the build still
 * compiles.
 */
#include "app/BuildSettings.h"

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION ""
#endif
#ifndef QUORVEL_UPDATE_FEED_URL
#define QUORVEL_UPDATE_FEED_URL ""
#endif
#ifndef QUORVEL_WEBSITE_URL
#define QUORVEL_WEBSITE_URL ""
#endif
#ifndef QUORVEL_MODEL_DOWNLOAD_URL
#define QUORVEL_MODEL_DOWNLOAD_URL ""
#endif
#ifndef QUORVEL_ANALYTICS_KEY
#define QUORVEL_ANALYTICS_KEY ""
#endif
#ifndef QUORVEL_ANALYTICS_HOST
#define QUORVEL_ANALYTICS_HOST ""
#endif

namespace quorvel::BuildSettings {

// QStringLiteral needs a string literal at compile time, so a packager must define each macro with
// its quotes included.
QString applicationVersion() { return QStringLiteral(QUORVEL_VERSION).trimmed(); }
QString updateFeedUrl() { return QStringLiteral(QUORVEL_UPDATE_FEED_URL).trimmed(); }
QString websiteUrl() { return QStringLiteral(QUORVEL_WEBSITE_URL).trimmed(); }
QString modelDownloadUrl() { return QStringLiteral(QUORVEL_MODEL_DOWNLOAD_URL).trimmed(); }
QString analyticsKey() { return QStringLiteral(QUORVEL_ANALYTICS_KEY).trimmed(); }
QString analyticsHost() { return QStringLiteral(QUORVEL_ANALYTICS_HOST).trimmed(); }

} // namespace quorvel::BuildSettings
