/*
 * Converts sessions between JSON and AuthSession, for server answers and stored sessions alike.
 * What toJson writes, fromJson can read back, and a violated rule ends the reading with a
 * JsonError.
 */
#include "account/AuthSession.h"

#include "common/JsonError.h"

#include <algorithm>

namespace quorvel {

namespace {

// A time in seconds within 0…kLatestTime, so that sums and differences of such
// times, and their milliseconds, stay far inside 64 bits.
qint64 readSeconds(const Json::Value &value)
{
    const qint64 seconds = Json::readInteger(value);
    if (seconds < 0 || seconds > AuthSession::kLatestTime)
        throw JsonError("a time out of range");
    return seconds;
}

} // namespace

AuthSession AuthSession::fromJson(const Json::Value &answer, qint64 nowSecs)
{
    Json::expectObject(answer);
    AuthSession session;
    session.accessToken = Json::field(answer, "access_token", Json::readString);
    session.refreshToken = Json::field(answer, "refresh_token", Json::readString);
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty())
        throw JsonError("the session has an empty token");
    session.tokenType = Json::optionalField(answer, "token_type", Json::readString)
                            .value_or(QStringLiteral("bearer"));
    // An absolute time wins; "expires_in" is required only without it.
    if (auto expiresAt = Json::optionalField(answer, "expires_at", readSeconds)) {
        session.expiresAt = *expiresAt;
    } else {
        const qint64 expiresIn = Json::field(answer, "expires_in", readSeconds);
        // With nowSecs 1700000000 and 3600 the result is 1700003600. The cap keeps a huge lifetime
        // within the range readSeconds accepts when the stored session is read again.
        session.expiresAt = std::min(nowSecs + expiresIn, kLatestTime);
    }
    session.user = Json::field(answer, "user", AuthUser::fromJson);
    return session;
}

Json::Value AuthSession::toJson() const
{
    Json::Value out = Json::Value::object();
    out["access_token"] = Json::string(accessToken);
    out["refresh_token"] = Json::string(refreshToken);
    out["token_type"] = Json::string(tokenType);
    out["expires_at"] = expiresAt;
    // Writes the record as received, so fields AuthUser does not model survive storage.
    out["user"] = user.record;
    return out;
}

} // namespace quorvel
