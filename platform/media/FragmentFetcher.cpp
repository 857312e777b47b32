#include "platform/media/FragmentFetcher.h"

#include "platform/foundation/MainThread.h"
#include "platform/media/TextFragment.h"
#include "platform/net/HTTPClient.h"

#include <QThreadPool>

#include <atomic>
#include <deque>
#include <map>

struct FragmentFetcher::State : std::enable_shared_from_this<FragmentFetcher::State> {
    struct Job {
        QUrl url;
        bool text = false;
        Delivery delivery;
    };

    int maxConcurrent = 4;
    std::deque<Job> queue;
    std::map<quint64, HTTPOperation> running;
    quint64 nextId = 1;
    // Shared with deliveries already handed to the pool.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);

    void startNext();
    void finished(quint64 id, Job job, const QByteArray& body, const Error& error);
};

void FragmentFetcher::State::startNext() {
    while (!cancelled->load() && int(running.size()) < maxConcurrent && !queue.empty()) {
        Job job = std::move(queue.front());
        queue.pop_front();
        const quint64 id = nextId++;
        URLRequest request;
        request.url = job.url;
        request.setValue("User-Agent", "qvr/1.0");
        const std::weak_ptr<State> weak = weak_from_this();
        // The job goes into both blocks; only one of them runs.
        auto shared = std::make_shared<Job>(std::move(job));
        running.emplace(id, HTTPOperation());
        running[id] = HTTPClient::enqueueRequest(
            request,
            [weak, id, shared](const HTTPResponse&, const QByteArray& body) {
                if (const auto state = weak.lock())
                    state->finished(id, std::move(*shared), body, Error());
            },
            [weak, id, shared](const Error& error) {
                if (const auto state = weak.lock())
                    state->finished(id, std::move(*shared), {}, error);
            });
    }
}

void FragmentFetcher::State::finished(quint64 id, Job job, const QByteArray& body,
                                      const Error& error) {
    running.erase(id);
    if (!cancelled->load() && job.delivery) {
        QThreadPool::globalInstance()->start([cancelled = cancelled, job = std::move(job), body,
                                              error] {
            if (cancelled->load())
                return;
            Error outcome = error;
            QByteArray data = body;
            if (!outcome && job.text) {
                const std::optional<QByteArray> document = TextFragment::document(body, &outcome);
                data = document.value_or(QByteArray());
            }
            job.delivery(data, outcome);
        });
    }
    startNext();
}

FragmentFetcher::FragmentFetcher(int maxConcurrent)
    : m_state(std::make_shared<State>()) {
    m_state->maxConcurrent = std::max(1, maxConcurrent);
}

FragmentFetcher::~FragmentFetcher() {
    cancelAll();
}

void FragmentFetcher::fetch(const QUrl& url, bool textDocument, Delivery delivery) {
    if (!MainThread::isCurrent()) {
        const std::weak_ptr<State> weak = m_state;
        MainThread::post(nullptr,
                         [weak, url, textDocument, delivery = std::move(delivery)]() mutable {
                             if (const auto state = weak.lock()) {
                                 state->queue.push_back({url, textDocument, std::move(delivery)});
                                 state->startNext();
                             }
                         });
        return;
    }
    m_state->queue.push_back({url, textDocument, std::move(delivery)});
    m_state->startNext();
}

void FragmentFetcher::cancelAll() {
    m_state->cancelled->store(true);
    m_state->queue.clear();
    std::map<quint64, HTTPOperation> running;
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
