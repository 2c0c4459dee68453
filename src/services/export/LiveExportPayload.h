#pragma once

#include "common/Json.h"
#include "recognition/types/RecognitionResult.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// The table state as posted to a live-export endpoint. It is only ever written:
// receivers parse it, Quorvel never reads it back.
struct LiveExportPayload {
    struct CardInfo {
        // "hidden", "back" or "value"
        QString status;
        // The card label; present only with status "value".
        std::optional<QString> value;

        static CardInfo fromRaw(const QString &raw);
        Json::Value toJson() const;
        friend bool operator==(const CardInfo &, const CardInfo &) = default;
    };

    struct Player {
        int index = 0; // counted from 1
        QString name;
        std::optional<QString> stack;
        std::optional<QString> bet;
        std::vector<CardInfo> cards; // at most the first two

        Json::Value toJson() const;
        friend bool operator==(const Player &, const Player &) = default;
    };

    struct Table {
        QStringList community;
        QStringList rawCommunity;
        std::optional<QString> pot;
        std::optional<QString> blinds;

        Json::Value toJson() const;
        friend bool operator==(const Table &, const Table &) = default;
    };

    QDateTime timestamp;
    std::vector<Player> players;
    Table table;

    static LiveExportPayload fromResult(const RecognitionResult &result, const QDateTime &now);

    // Throws JsonError when the timestamp is invalid.
    Json::Value toJson() const;
    // Pretty-printed with sorted keys; the error names what could not be written.
    Expected<QByteArray> encode() const;
};

} // namespace quorvel
