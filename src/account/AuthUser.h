#pragma once

#include "common/Json.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// A user record of the Supabase Auth server, reduced to what the app reads; the
// whole record is kept so that the stored session holds what the server sent.
struct AuthUser {
    QUuid id;
    std::optional<QString> email;
    // "user_metadata": an object, empty when the server sends none.
    Json::Value userMetadata = Json::Value::object();
    Json::Value record = Json::Value::object();

    // Throws JsonError when "id" is missing or not a UUID, or a known key has the
    // wrong kind.
    static AuthUser fromJson(const Json::Value &record);

    bool operator==(const AuthUser &other) const { return record == other.record; }
};

} // namespace quorvel
