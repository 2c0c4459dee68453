#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include <optional>

// Waits for a future while the event loop runs (its continuations are queued to
// this thread); nothing when it did not finish within `timeoutMs`.
template <class T>
std::optional<T> awaitFuture(QFuture<T> future, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!future.isFinished())
        return std::nullopt;
    return future.result();
}
