#pragma once

#include "account/AuthUser.h"
#include "common/Json.h"

#include <QString>

namespace quorvel {

// A signed-in session of the Supabase Auth server. Holds bearer tokens: it has no
// debug output, and is written only to the secret store.
struct AuthSession {
    // The latest time a server may name (9999-12-31T23:59:59Z, in seconds since
    // 1970); "expires_at" and "expires_in" beyond it, or below 0, are refused.
    static constexpr qint64 kLatestTime = 253402300799;

    QString accessToken;
    QString refreshToken;
    QString tokenType;
    // When the access token ends, in seconds since 1970 as the server counts them.
    qint64 expiresAt = 0;
    AuthUser user;

    // Reads a token answer of the server (or a stored session). A missing
    // "expires_at" is `nowSecs` + "expires_in". Throws JsonError, also for
    // times out of range.
    static AuthSession fromJson(const Json::Value &answer, qint64 nowSecs);
    Json::Value toJson() const;
};

} // namespace quorvel
