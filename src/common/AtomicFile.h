#pragma once

#include "common/Expected.h"

#include <QByteArray>
#include <QString>

namespace quorvel::AtomicFile {

// Writes the whole file or nothing: the bytes go to a temporary file beside the
// target, which then replaces it. Missing parent folders are an error.
Expected<void> write(const QString &path, const QByteArray &bytes);

} // namespace quorvel::AtomicFile
