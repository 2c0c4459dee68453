#include "account/AuthSession.h"

#include "common/JsonError.h"

namespace quorvel {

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
    if (auto expiresAt = Json::optionalField(answer, "expires_at", Json::readInteger)) {
        session.expiresAt = *expiresAt;
    } else {
        const qint64 expiresIn = Json::field(answer, "expires_in", Json::readInteger);
        session.expiresAt = nowSecs + expiresIn;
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
    out["user"] = user.record;
    return out;
}

} // namespace quorvel
