#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>

// Fetches fragments over HTTP, a few at a time; requests are made on the main thread and the
// results are delivered on a worker thread of the global thread pool.
class FragmentFetcher {
public:
    using Delivery = std::function<void(const QByteArray& data, const Error& error)>;

    explicit FragmentFetcher(int maxConcurrent = 4);
    // Cancels whatever is still queued or running; nothing is delivered afterwards.
    ~FragmentFetcher();
    FragmentFetcher(const FragmentFetcher&) = delete;
    FragmentFetcher& operator=(const FragmentFetcher&) = delete;

    // A text fetch delivers the document the fragment carries (TextFragment::document).
    void fetch(const QUrl& url, bool textDocument, Delivery delivery);
    void cancelAll();

    int runningCount() const;
    int queuedCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
