#pragma once

#include "account/AuthService.h"

#include <QString>

namespace quorvel::AccountSettings {

// Settings keys of the account backend. Their defaults are the values the
// build was configured with (QUORVEL_SUPABASE_URL, QUORVEL_SUPABASE_ANON_KEY).
inline constexpr char kSupabaseURLKey[] = "Account.supabaseURL";
inline constexpr char kSupabaseAnonKeyKey[] = "Account.supabaseAnonKey";

QString buildSupabaseURL();
QString buildSupabaseAnonKey();

// The backend configuration from the settings (organisation and application
// "Quorvel"), falling back to the build's values for keys that are not set.
AuthService::Config load();

} // namespace quorvel::AccountSettings
