#include "services/capture/CaptureError.h"

namespace quorvel {

QString CaptureError::description() const
{
    switch (m_kind) {
    case Kind::streamFailed:
        return QStringLiteral("Stream failed: ") + m_detail;
    case Kind::notAuthorized:
        break;
    }
    return QStringLiteral("Screen Recording permission is not granted.");
}

} // namespace quorvel
