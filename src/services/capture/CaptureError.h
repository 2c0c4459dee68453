#pragma once

#include "common/Expected.h"

#include <QString>

namespace quorvel {

// Why a capture could not start or why a running one ended. Its description is
// the text the user sees.
class CaptureError {
public:
    enum class Kind { streamFailed, notAuthorized };

    static CaptureError streamFailed(QString detail) { return CaptureError(Kind::streamFailed, std::move(detail)); }
    static CaptureError notAuthorized() { return CaptureError(Kind::notAuthorized, QString()); }

    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    QString description() const;

    // The Expected error carrying this description.
    Error toError() const { return Error{description()}; }
    // Whether `text` is the description of a CaptureError, which is written for
    // the user and needs no context added.
    static bool isDescription(const QString &text);

    friend bool operator==(const CaptureError &, const CaptureError &) = default;

private:
    CaptureError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_detail;
};

} // namespace quorvel
