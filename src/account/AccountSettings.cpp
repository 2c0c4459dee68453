/*
 * Reads the account backend's address and key from the user's settings, with the values compiled
 * into the build as defaults.
 */
#include "account/AccountSettings.h"

#include <QSettings>

#ifndef QUORVEL_SUPABASE_URL
#define QUORVEL_SUPABASE_URL ""
#endif
#ifndef QUORVEL_SUPABASE_ANON_KEY
#define QUORVEL_SUPABASE_ANON_KEY ""
#endif

namespace quorvel::AccountSettings {

QString buildSupabaseURL() { return QStringLiteral(QUORVEL_SUPABASE_URL); }
QString buildSupabaseAnonKey() { return QStringLiteral(QUORVEL_SUPABASE_ANON_KEY); }

AuthService::Config load()
{
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    AuthService::Config config;
    // The default applies only when the key is absent: a stored empty string is returned as it is.
    config.supabaseURL = settings.value(QLatin1String(kSupabaseURLKey), buildSupabaseURL()).toString();
    config.supabaseAnonKey = settings.value(QLatin1String(kSupabaseAnonKeyKey), buildSupabaseAnonKey()).toString();
    return config;
}

} // namespace quorvel::AccountSettings
