#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Where one saved snapshot went.
struct DatasetSaveResult {
    QString manifestURL;  // path of the manifest file
    QString dayFolderURL; // path of the day folder that holds the snapshot
    QString stamp;        // the time stamp in every file name of the snapshot ("HH-mm-ss", or "HH-mm-ss-2", …)
    // One text per image that could not be written (file and reason). Such an
    // image is missing from the snapshot and its manifest entries are null.
    QStringList writeFailures;
};

} // namespace quorvel
