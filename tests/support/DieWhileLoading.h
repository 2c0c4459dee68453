#pragma once

#include "services/models/ModelLoadMarker.h"

#include <QString>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test {

// A process that dies while it loads the model at `path`, as one does when a
// crafted file crashes a model library: the load's marker stays behind. True
// once the process has died that way.
inline bool dieWhileLoading(const ModelLoadMarker &marker, const QString &path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const ModelLoadMarker::Guard loading = marker.begin(path);
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

} // namespace quorvel::test
