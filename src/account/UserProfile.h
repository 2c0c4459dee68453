#pragma once

#include "common/Expected.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// The signed-in user as the app shows it.
struct UserProfile {
    // The user's UUID in upper-case 8-4-4-4-12 form.
    QString id;
    // Never absent: "" when nothing better is known.
    QString email;
    std::optional<QString> displayName;

    bool operator==(const UserProfile &other) const = default;

    // {"id": …, "email": …, "displayName": …} in that order; "displayName" is left
    // out when absent.
    QByteArray toJson() const;
    // Requires "id" and "email"; "displayName" may be missing or null.
    static Expected<UserProfile> fromJson(const QByteArray &json);
};

} // namespace quorvel
