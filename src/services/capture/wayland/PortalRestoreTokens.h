#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The desktop portal's restore tokens, one per display, kept in the settings
// ("ScreenCast.restoreTokens", a JSON object from output name to token) so that
// the user is asked once per display and later starts skip the question. A token
// is good for one start: the start that uses it hands out the next.
//
// Reads and writes the settings file, so it is used off the GUI thread. Each call
// opens the settings anew, so instances on different threads do not share state.
class PortalRestoreTokens {
public:
    // `settingsFile` empty: the application's settings (organisation and
    // application "Quorvel"); else an INI file of that path.
    explicit PortalRestoreTokens(QString settingsFile = QString()) : m_settingsFile(std::move(settingsFile)) {}

    std::optional<QString> token(const QString &display) const;
    // An empty token forgets the display's.
    void setToken(const QString &display, const QString &token) const;

private:
    QString m_settingsFile;
};

} // namespace quorvel
