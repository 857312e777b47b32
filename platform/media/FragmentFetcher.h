#pragma once

#include "platform/foundation/Error.h"
#include "platform/media/FragmentDescriptor.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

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

    // A text fetch delivers each document the fragment carries (TextFragment::documents) in
    // order, at least once per fetch; any other fetch delivers once. With a range, only those
    // bytes of the resource are asked for and delivered.
    void fetch(const QUrl& url, bool textDocument, Delivery delivery,
               std::optional<ByteRange> range = std::nullopt);
    void cancelAll();

    int runningCount() const;
    int queuedCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
