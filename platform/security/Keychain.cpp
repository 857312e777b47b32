/*
 * Runs keyring reads, writes and deletions as qtkeychain jobs and reports their errors as
 * KeychainStatus values. A find goes straight to a job; add, update and delete first look the
 * account up and start their own job only when the lookup gives the status they need. Each job
 * goes through run, which pairs it with a timer; both share one Pending, and whichever comes first
 * reports through complete. Completions may be empty.
 */
#include "platform/security/Keychain.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/Timer.h"

#include <QByteArrayView>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

KeychainStatus statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return errSecSuccess;
    case QKeychain::EntryNotFound:
        return errSecItemNotFound;
    case QKeychain::AccessDeniedByUser:
        return errSecUserCanceled;
    case QKeychain::AccessDenied:
        return errSecAuthFailed;
    case QKeychain::CouldNotDeleteEntry:
        return errSecIO;
    case QKeychain::NotImplemented:
        return errSecUnimplemented;
    case QKeychain::NoBackendAvailable:
    case QKeychain::OtherError:
        break;
    }
    // On the Secret Service an unreachable bus or keyring daemon ends up here.
    return errSecNotAvailable;
}

using JobDone = std::function<void(KeychainStatus status, const QByteArray& data)>;

// Shared by the job's slot and the timer's callback, so it outlives whichever ends first. The
// finished flag lets only the first of them report.
struct Pending {
    bool finished = false;
    std::shared_ptr<Timer> timer;
    JobDone done;
};

void complete(const std::shared_ptr<Pending>& pending, KeychainStatus status,
              const QByteArray& data) {
    if (pending->finished)
        return;
    // Set before done runs, so a second report arriving during the callback finds the work closed.
    pending->finished = true;
    if (pending->timer)
        pending->timer->invalidate();
    // The timer's callback holds Pending and Pending holds the timer; letting go here breaks the
    // cycle.
    pending->timer.reset();
    const JobDone done = std::move(pending->done);
    if (done)
        done(status, data);
}

// Runs the job and reports once: when it finishes, or as not available when time is up. A job
// still running then is left to finish and delete itself; its late answer is ignored.
void run(QKeychain::Job* job, double timeout, JobDone done) {
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    pending->timer = Timer::scheduledTimer(
        timeout, false, nullptr, [pending](Timer&) { complete(pending, errSecNotAvailable, {}); });
    QObject::connect(job, &QKeychain::Job::finished, job, [pending](QKeychain::Job* finished) {
        QByteArray data;
        // Only a read carries data; write and delete jobs report an empty array.
        if (const auto* read = qobject_cast<const QKeychain::ReadPasswordJob*>(finished))
            data = read->binaryData();
        complete(pending, statusOf(finished->error()), data);
    });
    // A plain-text file is never an acceptable place for a secret.
    job->setInsecureFallback(false);
    // The job deletes itself after finishing, so the pointer must not be used once it has started.
    job->setAutoDelete(true);
    job->start();
}

// Defers the answers given without a job, so that callers see them after their call returns, as
// with real jobs.
void later(std::function<void()> action) {
    MainThread::post(nullptr, std::move(action));
}

// Adds and replaces alike, because qtkeychain's write overwrites an item already there; the lookup
// before it decides whether that is wanted.
void write(const QString& service, double timeout, const QString& account, const QByteArray& data,
           Keychain::Completion completion) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    // Text stays readable as itself to the desktop's keyring tools; other bytes go as Base64.
    if (QByteArrayView(data).isValidUtf8())
        job->setTextData(QString::fromUtf8(data));
    else
        job->setBinaryData(data);
    run(job, timeout,
        [completion = std::move(completion)](KeychainStatus status, const QByteArray&) {
            if (completion)
                completion(status);
        });
}

void remove(const QString& service, double timeout, const QString& account,
            Keychain::Completion completion) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    run(job, timeout,
        [completion = std::move(completion)](KeychainStatus status, const QByteArray&) {
            if (completion)
                completion(status);
        });
}

} // namespace

Keychain& Keychain::defaultKeychain() {
    // One instance serves the whole program, so a timeout set on it holds for every later
    // operation through it.
    static Keychain keychain(QStringLiteral("qvr"));
    return keychain;
}

Keychain::Keychain(QString service)
    : m_service(std::move(service)) {}

void Keychain::findGenericPassword(const QString& account, FindCompletion completion) const {
    if (account.isEmpty()) {
        later([completion = std::move(completion)] {
            if (completion)
                completion(errSecItemNotFound, {});
        });
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(account);
    run(job, m_timeoutInterval,
        [completion = std::move(completion)](KeychainStatus status, const QByteArray& data) {
            if (completion)
                completion(status, status == errSecSuccess ? data : QByteArray());
        });
}

void Keychain::addGenericPassword(const QString& account, const QByteArray& data,
                                  Completion completion) const {
    // Checked before the lookup, which reports an empty account as not found, the very status that
    // lets an add go on to write.
    if (account.isEmpty()) {
        later([completion = std::move(completion)] {
            if (completion)
                completion(errSecParam);
        });
        return;
    }
    // The step captures copies of the service and timeout, so it does not depend on this Keychain
    // still existing when it runs.
    afterLookup(
        account, errSecItemNotFound,
        [service = m_service, timeout = m_timeoutInterval, account, data](Completion done) {
            write(service, timeout, account, data, std::move(done));
        },
        std::move(completion));
}

void Keychain::updateGenericPassword(const QString& account, const QByteArray& data,
                                     Completion completion) const {
    // An empty account needs no check of its own: the lookup answers errSecItemNotFound, which is
    // passed on.
    afterLookup(
        account, errSecSuccess,
        [service = m_service, timeout = m_timeoutInterval, account, data](Completion done) {
            write(service, timeout, account, data, std::move(done));
        },
        std::move(completion));
}

void Keychain::deleteGenericPassword(const QString& account, Completion completion) const {
    // Looking first makes a missing item report errSecItemNotFound, whatever the deletion job
    // would say about it.
    afterLookup(
        account, errSecSuccess,
        [service = m_service, timeout = m_timeoutInterval, account](Completion done) {
            remove(service, timeout, account, std::move(done));
        },
        std::move(completion));
}

void Keychain::afterLookup(const QString& account, KeychainStatus wanted,
                           std::function<void(Completion)> step, Completion completion) const {
    findGenericPassword(account,
                        [wanted, step = std::move(step), completion = std::move(completion)](
                            KeychainStatus status, const QByteArray&) mutable {
                            // An update that finds nothing passes errSecItemNotFound on; an add
                            // that cannot reach the keyring passes errSecNotAvailable on and
                            // writes nothing.
                            if (status == wanted) {
                                step(std::move(completion));
                                return;
                            }
                            // Only an add looks for a missing item: finding one is its failure.
                            if (completion)
                                completion(status == errSecSuccess ? errSecDuplicateItem : status);
                        });
}
