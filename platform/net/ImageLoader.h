#pragma once

#include "platform/foundation/ContextGuard.h"
#include "platform/foundation/Error.h"
#include "platform/net/HTTPClient.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QNetworkDiskCache;

// The loader's own failure: the answer was not a picture.
inline const QString ImageLoaderErrorDomain = QStringLiteral("ImageLoaderErrorDomain");
constexpr qint64 ImageLoaderErrorNotAnImage = 1;

// Pictures by URL: from memory (least recently used out first once the size cap is reached),
// else from the disk cache (QNetworkDiskCache; kept a week, never when the answer says
// "no-store"), else through the HTTP client, one request per URL however many wait for it.
// A downloaded picture is decoded on a worker thread, so the main thread draws on meanwhile; a
// load of the URL made during the decode waits for that same picture. Completions run on the main
// thread from the event loop, never inside loadImage, in the order of their loads, once the
// picture is in memory, and carry the token of their load; a cancelled load (also one cancelled
// while its picture decodes), or one whose context object is gone, calls nothing.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    using Token = quint64;
    // A null picture with an error when the load failed.
    using Completion = std::function<void(Token token, const QPixmap& image, const Error& error)>;

    static constexpr qint64 kDefaultMemoryCapacity = 48 * 1024 * 1024;
    static constexpr qint64 kDefaultDiskCapacity = 200 * 1024 * 1024;
    // The longest answer taken for a picture.
    static constexpr qint64 kPictureLengthLimit = 16 * 1024 * 1024;

    explicit ImageLoader(const QString& diskCacheDirectory, QObject* parent = nullptr);
    ~ImageLoader() override;

    // The application's loader, caching in the user's cache directory.
    static ImageLoader& sharedLoader();

    // Never 0. Without a context the completion always runs (unless cancelled).
    Token loadImage(const QUrl& url, QObject* context, Completion completion);
    void cancel(Token token);

    QPixmap imageFromMemory(const QUrl& url);
    // Also keeps what it finds in memory.
    QPixmap imageFromDisk(const QUrl& url);
    QPixmap cachedImage(const QUrl& url);

    void setMemoryCapacity(qint64 bytes);
    qint64 memoryCapacity() const { return m_memory.maxCost(); }
    qint64 memoryCost() const { return m_memory.totalCost(); }
    void clearMemory() { m_memory.clear(); }
    void setDiskCapacity(qint64 bytes);

    // Where downloaded pictures are decoded (tests hold it up to act between an answer and its
    // picture); decodes handed to it and not yet back on the main thread.
    QThreadPool& decodePool() { return m_decodePool; }
    int decodesPending() const { return m_decodesPending; }

private:
    struct Waiter {
        QString key;
        ContextGuard context;
        Completion completion;
    };
    struct Fetch {
        HTTPOperation operation;
        std::vector<Token> tokens;
    };

    void fetch(const QString& key, const QUrl& url);
    void fetched(const QString& key, const QUrl& url, const HTTPResponse& response,
                 const QByteArray& body);
    void decoded(const QString& key, const std::weak_ptr<Fetch>& fetch, const QUrl& url,
                 const HTTPResponse& response, const QByteArray& body, const QImage& image);
    void failed(const QString& key, const Error& error);
    void deliverLater(Token token, const QPixmap& image);
    void deliver(Token token, const QPixmap& image, const Error& error);
    void remember(const QString& key, const QPixmap& image);
    void store(const QUrl& url, const HTTPResponse& response, const QByteArray& body);

    QCache<QString, QPixmap> m_memory;
    std::unique_ptr<QNetworkDiskCache> m_disk;
    QHash<Token, Waiter> m_waiters;
    QHash<QString, std::shared_ptr<Fetch>> m_fetches;
    QThreadPool m_decodePool;
    int m_decodesPending = 0;
};
