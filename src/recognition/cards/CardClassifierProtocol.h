#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace quorvel {

struct CardClassification {
    std::optional<QString> label;
    float confidence = 0;

    friend bool operator==(const CardClassification &, const CardClassification &) = default;
};

// Names the card in a small image. Never fails: any trouble gives (no label, 0).
// Implementations are safe to call from any thread.
class CardClassifierProtocol {
public:
    virtual ~CardClassifierProtocol() = default;
    virtual CardClassification classify(const QImage &image) const = 0;
};

} // namespace quorvel
