/*
 * Looks up and updates a JSON map from display name to token, held as text under one settings key.
 * Both methods open the settings and parse the whole map; setToken() then changes one entry and
 * writes the map back, so the other displays' tokens survive.
 */
#include "services/capture/wayland/PortalRestoreTokens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <memory>

namespace quorvel {

namespace {

const QString kKey = QStringLiteral("ScreenCast.restoreTokens");

std::unique_ptr<QSettings> openSettings(const QString &file)
{
    if (file.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QJsonObject readTokens(const QSettings &settings)
{
    // Anything but a JSON object (a hand edit, an older format) counts as no tokens:
    // the worst it costs is one question.
    return QJsonDocument::fromJson(settings.value(kKey).toString().toUtf8()).object();
}

} // namespace

std::optional<QString> PortalRestoreTokens::token(const QString &display) const
{
    const auto settings = openSettings(m_settingsFile);
    const QString token = readTokens(*settings).value(display).toString();
    // A display without an entry and a value that is not a string both arrive here as an empty
    // string.
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

void PortalRestoreTokens::setToken(const QString &display, const QString &token) const
{
    const auto settings = openSettings(m_settingsFile);
    QJsonObject tokens = readTokens(*settings);
    // Removing the entry keeps blank values out of the map: {"DP-1":"a"} becomes {} after
    // setToken("DP-1", "").
    if (token.isEmpty())
        tokens.remove(display);
    else
        tokens.insert(display, token);
    settings->setValue(kKey, QString::fromUtf8(QJsonDocument(tokens).toJson(QJsonDocument::Compact)));
    settings->sync();
}

} // namespace quorvel
