/*
 * Queues fetches, runs a bounded number of HTTP requests at once and hands each result to the
 * global thread pool. fetch() appends a job, startNext() moves jobs from the queue into the
 * running map, and finished() frees the slot, passes the result on and calls startNext() again, so
 * the queue drains itself. The queue and the map have no lock, so fetch() goes to the main thread
 * before touching them; a pool task works on its own job and shares only the atomic cancelled
 * flag.
 */
#include "platform/media/FragmentFetcher.h"

#include "platform/foundation/MainThread.h"
#include "platform/media/MediaPlayerErrors.h"
#include "platform/media/TextFragment.h"
#include "platform/net/HTTPClient.h"

#include <QThreadPool>

#include <atomic>
#include <deque>
#include <map>

// Owned through a shared_ptr so that pending callbacks can hold weak references and do nothing
// once the fetcher is gone.
struct FragmentFetcher::State : std::enable_shared_from_this<FragmentFetcher::State> {
    struct Job {
        QUrl url;
        bool text = false;
        Delivery delivery;
        std::optional<ByteRange> range;
    };

    int maxConcurrent = 4;
    std::deque<Job> queue;
    // Its size is the number of slots in use, which startNext() compares with maxConcurrent.
    std::map<quint64, HTTPOperation> running;
    quint64 nextId = 1;
    // Shared with deliveries already handed to the pool.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);

    void startNext();
    void finished(quint64 id, Job job, int status, const QByteArray& body, const Error& error);
};

namespace {

constexpr int kPartialContent = 206;

// The bytes asked for: a server that ignores ranges sends the whole resource.
QByteArray requestedBytes(const QByteArray& body, int status, const std::optional<ByteRange>& range,
                          Error& error) {
    if (!range || status == kPartialContent)
        return body;
    // For a range of 100 to 199 and a whole resource of 150 bytes, the mid() below yields the 50
    // bytes there are; at 100 bytes or fewer nothing overlaps and the fetch fails.
    if (range->first >= body.size()) {
        error = mediaPlayerError(MediaPlayerErrorFragmentDataInvalid,
                                 QStringLiteral("The fragment's bytes are not in the resource."));
        return {};
    }
    return body.mid(range->first, range->length());
}

void deliver(const FragmentFetcher::State::Job& job, const QByteArray& data, Error error,
             const std::atomic<bool>& cancelled) {
    if (cancelled.load())
        return;
    // Failures and plain data go out in a single call; only text that arrived is split into
    // documents.
    if (error || !job.text) {
        job.delivery(data, error);
        return;
    }
    const std::optional<std::vector<QByteArray>> documents = TextFragment::documents(data, &error);
    // A text fragment without documents still makes one call, with empty data, so the receiver
    // learns that the fetch has ended.
    if (!documents || documents->empty()) {
        job.delivery({}, error);
        return;
    }
    for (const QByteArray& document : *documents) {
        // Checked again before each document, as a cancel can come while an earlier one is being
        // delivered.
        if (cancelled.load())
            return;
        job.delivery(document, error);
    }
}

} // namespace

void FragmentFetcher::State::startNext() {
    // With a limit of 4 and ten jobs queued, four start and six wait until finished() calls back
    // here.
    while (!cancelled->load() && int(running.size()) < maxConcurrent && !queue.empty()) {
        Job job = std::move(queue.front());
        queue.pop_front();
        const quint64 id = nextId++;
        URLRequest request;
        request.url = job.url;
        request.setValue("User-Agent", "qvr/1.0");
        // Both ends are inclusive in HTTP as in ByteRange, so they go out unchanged.
        if (job.range)
            request.setValue("Range", "bytes=" + QByteArray::number(job.range->first) + '-' +
                                          QByteArray::number(job.range->last));
        const std::weak_ptr<State> weak = weak_from_this();
        // The job goes into both blocks; only one of them runs.
        auto shared = std::make_shared<Job>(std::move(job));
        running.emplace(id, HTTPOperation());
        running[id] = HTTPClient::enqueueRequest(
            request,
            [weak, id, shared](const HTTPResponse& response, const QByteArray& body) {
                if (const auto state = weak.lock())
                    state->finished(id, std::move(*shared), response.statusCode, body, Error());
            },
            [weak, id, shared](const Error& error) {
                if (const auto state = weak.lock())
                    state->finished(id, std::move(*shared), 0, {}, error);
            });
    }
}

void FragmentFetcher::State::finished(quint64 id, Job job, int status, const QByteArray& body,
                                      const Error& error) {
    running.erase(id);
    if (!cancelled->load() && job.delivery) {
        // Splitting and delivery happen off this thread, and the slot is already free by then, so
        // deliveries of different fetches may overlap or change order. The task copies the pointer
        // to the current flag, which a later cancelAll() sets.
        QThreadPool::globalInstance()->start(
            [cancelled = cancelled, job = std::move(job), status, body, error] {
                Error outcome = error;
                const QByteArray data =
                    outcome ? QByteArray() : requestedBytes(body, status, job.range, outcome);
                deliver(job, data, outcome, *cancelled);
            });
    }
    startNext();
}

FragmentFetcher::FragmentFetcher(int maxConcurrent)
    : m_state(std::make_shared<State>()) {
    // A limit below 1 would leave every job in the queue for good.
    m_state->maxConcurrent = std::max(1, maxConcurrent);
}

FragmentFetcher::~FragmentFetcher() {
    cancelAll();
}

void FragmentFetcher::fetch(const QUrl& url, bool textDocument, Delivery delivery,
                            std::optional<ByteRange> range) {
    if (!MainThread::isCurrent()) {
        const std::weak_ptr<State> weak = m_state;
        MainThread::post(
            nullptr, [weak, url, textDocument, delivery = std::move(delivery), range]() mutable {
                if (const auto state = weak.lock()) {
                    state->queue.push_back({url, textDocument, std::move(delivery), range});
                    state->startNext();
                }
            });
        return;
    }
    m_state->queue.push_back({url, textDocument, std::move(delivery), range});
    m_state->startNext();
}

void FragmentFetcher::cancelAll() {
    // Set first, so that deliveries already in the pool stop and a finished() called during the
    // cancelling neither delivers nor starts another job.
    m_state->cancelled->store(true);
    m_state->queue.clear();
    std::map<quint64, HTTPOperation> running;
    // The map is emptied before cancelling, so a callback that erases its id cannot disturb the
    // loop.
    running.swap(m_state->running);
    for (auto& [id, operation] : running)
        operation.cancel();
    // Later fetches start afresh.
    m_state->cancelled = std::make_shared<std::atomic<bool>>(false);
}

int FragmentFetcher::runningCount() const {
    return int(m_state->running.size());
}

int FragmentFetcher::queuedCount() const {
    return int(m_state->queue.size());
}
