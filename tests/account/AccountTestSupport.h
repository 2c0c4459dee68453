#pragma once

#include "common/Json.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QTest>

#include <optional>

// Records and helpers shared by the account tests.
namespace AccountTest {

inline const QString kUserId = QStringLiteral("0b0f3a4e-1c2d-4e5f-8a9b-0c1d2e3f4a5b");
inline const QString kUserIdUpper = QStringLiteral("0B0F3A4E-1C2D-4E5F-8A9B-0C1D2E3F4A5B");
inline const QString kAnonKey = QStringLiteral("anon-key-for-tests");
// Where the app keeps the session, and where versions before it did.
inline const QString kStorageKey = QStringLiteral("app.quorvel.Quorvel.auth");
inline const QString kLegacyStorageKey = QStringLiteral("app.auth");

inline quorvel::Json::Value userJson(const std::optional<QString> &email = QStringLiteral("ann@example.com"),
                                     quorvel::Json::Value metadata = {{"display_name", "Ann"}},
                                     const QString &id = kUserId)
{
    quorvel::Json::Value user = {{"id", id.toStdString()}, {"aud", "authenticated"}, {"role", "authenticated"}};
    if (email)
        user["email"] = email->toStdString();
    user["user_metadata"] = std::move(metadata);
    return user;
}

inline quorvel::Json::Value sessionJson(const QString &access, const QString &refresh, qint64 expiresIn = 3600,
                                        quorvel::Json::Value user = userJson())
{
    return {{"access_token", access.toStdString()},
            {"refresh_token", refresh.toStdString()},
            {"token_type", "bearer"},
            {"expires_in", expiresIn},
            {"expires_at", QDateTime::currentSecsSinceEpoch() + expiresIn},
            {"user", std::move(user)}};
}

// What the client keeps in its secret store for a session of `projectUrl`.
inline QByteArray storedSession(const QString &projectUrl, const quorvel::Json::Value &session)
{
    quorvel::Json::Value document = {{"project", projectUrl.toStdString()}, {"session", session}};
    return QByteArray::fromStdString(document.dump());
}

// The error text of an Expected, or nothing when it holds a value (for QVERIFY2,
// which builds its message even when the check passes).
template <class E>
QByteArray why(const E &expected)
{
    return expected.hasValue() ? QByteArray() : expected.error().toUtf8();
}

// Lets the event loop run until the future is done.
template <class T>
T await(QFuture<T> future, int timeoutMs = 10000)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs))
        qFatal("an account operation did not finish in time");
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

} // namespace AccountTest
