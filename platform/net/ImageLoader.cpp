/*
 * Answers loads from memory, then disk, then one shared request per key. loadImage files a waiter
 * under a token; a cache hit is queued back to it, while a miss joins or starts a Fetch whose
 * answer passes through fetched, a decode on the pool and decoded, which caches the picture and
 * delivers it. m_waiters holds who still wants an answer and m_fetches which tokens hang on which
 * request, so cancel updates both. These tables have no lock: the worker just decodes and posts
 * back.
 */
#include "platform/net/ImageLoader.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Paths.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QImage>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>

#include <algorithm>

namespace {

constexpr int kDiskLifetimeDays = 7;

// Counts up before returning, so the first token is 1 and 0 is never handed out. The counter is
// shared by all loaders and has no lock, so loads must start on one thread.
ImageLoader::Token nextToken() {
    static ImageLoader::Token counter = 0;
    return ++counter;
}

// Key of the memory cache and of running fetches; the disk cache goes by the URL itself.
QString keyFor(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

// In the format a pixmap keeps, so that the main thread only wraps it.
QImage decode(const QByteArray& bytes) {
    // QImage may be used off the main thread, QPixmap in general not. A null image tells the
    // caller that the bytes were no picture.
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    const bool alpha = image.hasAlphaChannel();
    return image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                       : QImage::Format_RGB32);
}

// Cost in bytes, widened to 64 bits before multiplying: 100 by 50 pixels at depth 32 cost 100 * 50
// * 4 = 20000. A depth below 8 counts as one byte, so no real picture costs 0.
qint64 costOf(const QPixmap& image) {
    return qint64(image.width()) * image.height() * std::max(1, image.depth() / 8);
}

bool forbidsStoring(const HTTPResponse& response) {
    return response.value("Cache-Control").toLower().contains("no-store");
}

} // namespace

ImageLoader::ImageLoader(const QString& diskCacheDirectory, QObject* parent)
    : QObject(parent)
    , m_disk(std::make_unique<QNetworkDiskCache>()) {
    m_memory.setMaxCost(kDefaultMemoryCapacity);
    m_disk->setCacheDirectory(diskCacheDirectory);
    m_disk->setMaximumCacheSize(kDefaultDiskCapacity);
}

ImageLoader::~ImageLoader() {
    for (const auto& fetch : std::as_const(m_fetches))
        fetch->operation.cancel();
    // A decode still running posts to this loader: it must be done before the loader goes, and
    // the loader's end drops what it posted.
    m_decodePool.clear();
    // clear() drops decodes that have not started; those already running hold this and are waited
    // for here.
    m_decodePool.waitForDone();
}

ImageLoader& ImageLoader::sharedLoader() {
    // The application object owns the loader. When it deletes it, the QPointer turns null instead
    // of dangling.
    static QPointer<ImageLoader> shared;
    if (!shared)
        shared = new ImageLoader(Paths::cacheDir() + QStringLiteral("/images"),
                                 QCoreApplication::instance());
    return *shared;
}

// A negative size counts as 0, which turns the cache off, as remember then refuses any picture.
// Lowering the cap evicts at once.
void ImageLoader::setMemoryCapacity(qint64 bytes) {
    m_memory.setMaxCost(std::max<qint64>(0, bytes));
}

void ImageLoader::setDiskCapacity(qint64 bytes) {
    m_disk->setMaximumCacheSize(std::max<qint64>(0, bytes));
}

ImageLoader::Token ImageLoader::loadImage(const QUrl& url, QObject* context,
                                          Completion completion) {
    const Token token = nextToken();
    const QString key = keyFor(url);
    // Registered before the lookup, as deliver finds the completion by token alone, and cancel can
    // still withdraw it while a cached picture is queued.
    m_waiters.insert(token, Waiter{key, ContextGuard(context), std::move(completion)});
    const QPixmap cached = cachedImage(url);
    if (!cached.isNull()) {
        deliverLater(token, cached);
        return token;
    }
    // For a new key this inserts an empty pointer, which tells a first load from one that joins a
    // running request.
    std::shared_ptr<Fetch>& fetch = m_fetches[key];
    const bool running = bool(fetch);
    if (!running)
        fetch = std::make_shared<Fetch>();
    fetch->tokens.push_back(token);
    // The local reference hides the method of the same name, hence this->.
    if (!running)
        this->fetch(key, url);
    return token;
}

void ImageLoader::cancel(Token token) {
    const auto waiter = m_waiters.constFind(token);
    if (waiter == m_waiters.constEnd())
        return;
    // Copied, because the erase below destroys the waiter that holds it.
    const QString key = waiter->key;
    m_waiters.erase(waiter);
    const auto it = m_fetches.find(key);
    if (it == m_fetches.end())
        return;
    std::vector<Token>& tokens = (*it)->tokens;
    tokens.erase(std::remove(tokens.begin(), tokens.end(), token), tokens.end());
    // With tokens 4 and 7 on one request, cancelling 4 leaves it running for 7; cancelling 7 as
    // well ends it.
    if (!tokens.empty())
        return;
    // Nobody waits for the picture any more.
    (*it)->operation.cancel();
    m_fetches.erase(it);
}

void ImageLoader::fetch(const QString& key, const QUrl& url) {
    URLRequest request;
    request.url = url;
    request.setValue("Accept", "image/*");
    request.timeoutInterval = HTTPClient::defaultTimeoutInterval();
    request.maximumResponseLength = kPictureLengthLimit;
    // The entry must already be in m_fetches, since value() gives null for an unknown key. Keeping
    // the operation there lets cancel and the destructor stop it.
    m_fetches.value(key)->operation = HTTPClient::enqueueRequest(
        request, this,
        [this, key, url](const HTTPResponse& response, const QByteArray& body) {
            fetched(key, url, response, body);
        },
        [this, key](const Error& error) { failed(key, error); });
}

void ImageLoader::fetched(const QString& key, const QUrl& url, const HTTPResponse& response,
                          const QByteArray& body) {
    const std::shared_ptr<Fetch> fetch = m_fetches.value(key);
    if (!fetch)
        return;
    // Raised here and lowered in decoded, both outside the worker, so a plain int is enough.
    ++m_decodesPending;
    // Only a weak tie goes to the worker: the fetch ends on the main thread.
    const std::weak_ptr<Fetch> weak = fetch;
    m_decodePool.start([this, key, weak, url, response, body] {
        const QImage image = decode(body);
        MainThread::post(this, [this, key, weak, url, response, body, image] {
            decoded(key, weak, url, response, body, image);
        });
    });
}

void ImageLoader::decoded(const QString& key, const std::weak_ptr<Fetch>& weak, const QUrl& url,
                          const HTTPResponse& response, const QByteArray& body,
                          const QImage& decodedImage) {
    --m_decodesPending;
    // Cancelled while decoding, when the fetch under the key is gone or a newer one.
    const std::shared_ptr<Fetch> fetch = weak.lock();
    const bool current = fetch && m_fetches.value(key) == fetch;
    if (decodedImage.isNull()) {
        // A stale decode must not reach failed(), which goes by key and would end a newer fetch
        // together with its waiters.
        if (current)
            failed(key,
                   Error(ImageLoaderErrorDomain, ImageLoaderErrorNotAnImage,
                         {{NSLocalizedDescriptionKey, QStringLiteral("The answer is no picture.")},
                          {NSURLErrorFailingURLErrorKey, url}}));
        return;
    }
    // A picture that came is kept even when nobody waits for it any more.
    const QPixmap image = QPixmap::fromImage(decodedImage);
    remember(key, image);
    store(url, response, body);
    if (!current)
        return;
    // Removed before delivering, so a completion that loads this URL again does not join a
    // finished fetch. The local pointer keeps the token list alive and unchanged during the loop,
    // even if a completion cancels another token.
    m_fetches.remove(key);
    for (const Token token : fetch->tokens)
        deliver(token, image, {});
}

void ImageLoader::failed(const QString& key, const Error& error) {
    const std::shared_ptr<Fetch> fetch = m_fetches.take(key);
    if (!fetch)
        return;
    for (const Token token : fetch->tokens)
        deliver(token, {}, error);
}

void ImageLoader::deliverLater(Token token, const QPixmap& image) {
    QMetaObject::invokeMethod(
        this, [this, token, image] { deliver(token, image, {}); }, Qt::QueuedConnection);
}

void ImageLoader::deliver(Token token, const QPixmap& image, const Error& error) {
    // Taking the waiter out first makes a completion run at most once. A cancelled token yields a
    // default waiter, whose empty completion is not called.
    const Waiter waiter = m_waiters.take(token);
    if (!waiter.context.isAlive())
        return;
    if (waiter.completion)
        waiter.completion(token, image, error);
}

QPixmap ImageLoader::imageFromMemory(const QUrl& url) {
    const QPixmap* image = m_memory.object(keyFor(url));
    return image ? *image : QPixmap();
}

QPixmap ImageLoader::imageFromDisk(const QUrl& url) {
    const QNetworkCacheMetaData meta = m_disk->metaData(url);
    if (!meta.isValid())
        return {};
    // An expired entry is removed and reported as a miss, so loadImage goes on to the network.
    if (meta.expirationDate().isValid() && meta.expirationDate() < Clock::currentDateTime()) {
        m_disk->remove(url);
        return {};
    }
    const std::unique_ptr<QIODevice> device(m_disk->data(url));
    // This decode runs on the calling thread, not in the pool.
    const QImage decoded = device ? decode(device->readAll()) : QImage();
    const QPixmap image = decoded.isNull() ? QPixmap() : QPixmap::fromImage(decoded);
    if (image.isNull()) {
        m_disk->remove(url);
        return {};
    }
    remember(keyFor(url), image);
    return image;
}

QPixmap ImageLoader::cachedImage(const QUrl& url) {
    const QPixmap inMemory = imageFromMemory(url);
    return inMemory.isNull() ? imageFromDisk(url) : inMemory;
}

void ImageLoader::remember(const QString& key, const QPixmap& image) {
    const qint64 cost = costOf(image);
    // QCache::insert would drop an oversized picture along with any entry already under the key;
    // returning early keeps that entry.
    if (cost > m_memory.maxCost())
        return;
    m_memory.insert(key, new QPixmap(image), cost);
}

void ImageLoader::store(const QUrl& url, const HTTPResponse& response, const QByteArray& body) {
    if (forbidsStoring(response))
        return;
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    // The lifetime counts from now, whatever expiry the answer's own headers give.
    meta.setExpirationDate(Clock::currentDateTime().addDays(kDiskLifetimeDays));
    meta.setRawHeaders(response.headers);
    QIODevice* device = m_disk->prepare(meta);
    if (!device)
        return;
    device->write(body);
    // Hands the device back to the cache and completes the entry; the bytes are stored as
    // received, not the decoded pixels.
    m_disk->insert(device);
}
