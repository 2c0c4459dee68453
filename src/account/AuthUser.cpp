/*
 * Reads a user record, checking the fields the app uses and keeping the whole record beside them.
 */
#include "account/AuthUser.h"

#include "common/JsonError.h"

namespace quorvel {

AuthUser AuthUser::fromJson(const Json::Value &record)
{
    Json::expectObject(record);
    AuthUser user;
    const QString id = Json::field(record, "id", Json::readString);
    user.id = QUuid::fromString(id);
    // fromString returns a null UUID for malformed text, so this check catches it.
    if (user.id.isNull())
        throw JsonError("\"id\" is not a UUID");
    user.email = Json::optionalField(record, "email", Json::readString);
    if (const Json::Value *metadata = Json::optional(record, "user_metadata")) {
        if (!metadata->is_object())
            throw JsonError("\"user_metadata\" is not an object");
        user.userMetadata = *metadata;
    }
    // AuthSession::toJson writes this copy back out.
    user.record = record;
    return user;
}

} // namespace quorvel
