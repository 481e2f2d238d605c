#include "platform/KeychainCredentialStore.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <type_traits>

namespace {

struct JobResult {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString textData;
    bool timedOut = false;
};

// Runs a keychain job to its end, or gives up after `timeoutMs`. A job that
// finished is deleted later; one that timed out is left to delete itself
// when its backend answers at last (deleting it early would leave the
// backend calling into freed memory).
template <class JobT> QCoro::Task<JobResult> runJob(JobT *job, int timeoutMs)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QPointer<JobT> guard(job);
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, std::chrono::milliseconds(timeoutMs));
    JobResult result;
    if (!guard)
        co_return result;
    if (!done) {
        job->setAutoDelete(true);
        result.timedOut = true;
        result.errorText = QStringLiteral("no answer from the keyring");
        co_return result;
    }
    result.error = job->error();
    result.errorText = job->errorString();
    if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
        result.textData = job->textData();
    job->deleteLater();
    co_return result;
}

// A keyring that failed once (no backend, no session bus, no answer, access
// refused) is not asked again in this run: every later call would only wait
// and fail the same way.
bool backendMissing(const JobResult &r)
{
    return r.timedOut || r.error != QKeychain::EntryNotFound;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : m_service(std::move(service))
{ }

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    if (m_session.contains(key))
        co_return m_session.value(key);
    if (!m_keyringUsable)
        co_return std::nullopt;

    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobResult r = co_await runJob(job, jobTimeoutMs);
    if (r.error == QKeychain::NoError)
        co_return r.textData;
    if (r.error != QKeychain::EntryNotFound) {
        qWarning().noquote() << "Credential store: cannot read an entry:" << r.errorText;
        if (backendMissing(r))
            m_keyringUsable = false;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> KeychainCredentialStore::write(QString key, QString value)
{
    // The session copy is what later reads see, whatever the keyring does.
    m_session.insert(key, value);
    if (!m_keyringUsable)
        co_return false;

    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobResult r = co_await runJob(job, jobTimeoutMs);
    if (r.error == QKeychain::NoError)
        co_return true;
    qWarning().noquote() << "Credential store: no keyring could take the secret; it is kept in memory for this run:"
                         << r.errorText;
    if (backendMissing(r))
        m_keyringUsable = false;
    co_return false;
}

QCoro::Task<bool> KeychainCredentialStore::remove(QString key)
{
    m_session.insert(key, std::nullopt);
    // Without a keyring nothing this process can reach holds the secret.
    if (!m_keyringUsable)
        co_return true;

    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobResult r = co_await runJob(job, jobTimeoutMs);
    if (r.error == QKeychain::NoError || r.error == QKeychain::EntryNotFound)
        co_return true;
    qWarning().noquote() << "Credential store: cannot delete an entry:" << r.errorText;
    if (backendMissing(r))
        m_keyringUsable = false;
    co_return false;
}
