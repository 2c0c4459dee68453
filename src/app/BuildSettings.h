#pragma once

#include <QString>

// Values a packager sets when configuring the build (empty = not configured).
namespace quorvel::BuildSettings {

QString applicationVersion();
QString updateFeedUrl();
QString websiteUrl();
QString modelDownloadUrl();
QString analyticsKey();
QString analyticsHost();

} // namespace quorvel::BuildSettings
