#include "account/KeychainSecretStore.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <future>
#include <memory>

namespace quorvel {

namespace {

// QtKeychain runs its jobs one at a time through a process-wide executor that
// lives in the thread of the first job and hears of each job's end by a signal
// to that thread. So every job runs on one thread that lasts as long as the
// application: a worker thread that ended would leave every later job waiting
// for ever. The thread runs its own event loop, which also carries the D-Bus
// and GLib callbacks of the Secret Service.
class KeychainThread {
public:
    static QObject *context()
    {
        static KeychainThread *instance = [] {
            auto *created = new KeychainThread;
            qAddPostRoutine(&KeychainThread::shutDown);
            return created;
        }();
        return instance->m_context;
    }

private:
    KeychainThread()
    {
        m_thread.setObjectName(QStringLiteral("Keychain"));
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }

    static void shutDown()
    {
        // The one instance is reached through context(); it is stopped, not freed,
        // because a late caller may still hold the context pointer.
        QObject *context = KeychainThread::context();
        QThread *thread = context->thread();
        thread->quit();
        thread->wait();
    }

    QThread m_thread;
    QObject *m_context = nullptr;
};

struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

enum class JobKind { Read, Write, Remove };

QString describe(const JobOutcome &outcome)
{
    QString detail = outcome.errorString.trimmed();
    if (detail.isEmpty())
        detail = QStringLiteral("error %1").arg(int(outcome.error));
    return QStringLiteral("The system keychain could not be used: %1").arg(detail);
}

Expected<JobOutcome> runJob(JobKind kind, const QString &service, const QString &key,
                            const QByteArray &data, std::chrono::milliseconds timeout)
{
    auto promise = std::make_shared<std::promise<JobOutcome>>();
    std::future<JobOutcome> future = promise->get_future();

    const bool posted = QMetaObject::invokeMethod(KeychainThread::context(), [=] {
        QKeychain::Job *job = nullptr;
        switch (kind) {
        case JobKind::Read:
            job = new QKeychain::ReadPasswordJob(service);
            break;
        case JobKind::Write: {
            auto *write = new QKeychain::WritePasswordJob(service);
            write->setBinaryData(data);
            job = write;
            break;
        }
        case JobKind::Remove:
            job = new QKeychain::DeletePasswordJob(service);
            break;
        }
        job->setKey(key);
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        QObject::connect(job, &QKeychain::Job::finished, [promise, kind](QKeychain::Job *done) {
            JobOutcome outcome;
            outcome.error = done->error();
            outcome.errorString = done->errorString();
            if (kind == JobKind::Read && outcome.error == QKeychain::NoError)
                outcome.data = static_cast<QKeychain::ReadPasswordJob *>(done)->binaryData();
            promise->set_value(std::move(outcome));
        });
        job->start();
    }, Qt::QueuedConnection);
    if (!posted)
        return makeError(QStringLiteral("The system keychain could not be used: its worker thread is not running."));

    if (future.wait_for(timeout) != std::future_status::ready)
        return makeError(QStringLiteral("The system keychain did not answer in time (is it locked?)."));
    return future.get();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

Expected<std::optional<QByteArray>> KeychainSecretStore::read(const QString &key)
{
    Expected<JobOutcome> outcome = runJob(JobKind::Read, m_service, key, {}, m_timeout);
    if (!outcome)
        return makeError(outcome.error());
    if (outcome->error == QKeychain::EntryNotFound)
        return std::optional<QByteArray>();
    if (outcome->error != QKeychain::NoError)
        return makeError(describe(*outcome));
    return std::optional<QByteArray>(outcome->data);
}

Expected<void> KeychainSecretStore::write(const QString &key, const QByteArray &secret)
{
    Expected<JobOutcome> outcome = runJob(JobKind::Write, m_service, key, secret, m_timeout);
    if (!outcome)
        return makeError(outcome.error());
    if (outcome->error != QKeychain::NoError)
        return makeError(describe(*outcome));
    return {};
}

Expected<void> KeychainSecretStore::remove(const QString &key)
{
    Expected<JobOutcome> outcome = runJob(JobKind::Remove, m_service, key, {}, m_timeout);
    if (!outcome)
        return makeError(outcome.error());
    if (outcome->error != QKeychain::NoError && outcome->error != QKeychain::EntryNotFound)
        return makeError(describe(*outcome));
    return {};
}

} // namespace quorvel
