/*
 * Turns a capture error into the sentence the user reads, and recognises such sentences again by
 * their fixed wording.
 */
#include "services/capture/CaptureError.h"

namespace quorvel {

namespace {
const QString kStreamFailedPrefix = QStringLiteral("Stream failed: ");
}

QString CaptureError::description() const
{
    switch (m_kind) {
    case Kind::streamFailed:
        return kStreamFailedPrefix + m_detail;
    case Kind::notAuthorized:
        break;
    }
    return QStringLiteral("Screen Recording permission is not granted.");
}

bool CaptureError::isDescription(const QString &text)
{
    // Only the prefix can be compared for stream failures, because the detail varies.
    return text.startsWith(kStreamFailedPrefix) || text == notAuthorized().description();
}

} // namespace quorvel
