/*
 * Turns a picture request into PNG bytes, drawing on a cache miss and answering from memory
 * otherwise. A suffix is first resolved to a size through a fixed table, then picture() looks the
 * key and size up and calls draw() when nothing is held. Colour and layout follow from the key
 * alone, so the same inputs give the same design again after an entry is evicted.
 */
#include "tools/demo-service/CataloguePictures.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

// The client's variants (big and small, on ordinary and double-density screens); the plain name
// is the big one.
constexpr struct {
    const char* suffix;
    int width;
    int height;
} kSizes[] = {{"", 768, 432},
              {"_768x432", 768, 432},
              {"_1536x864", 1536, 864},
              {"_192x108", 192, 108},
              {"_384x216", 384, 216}};

// The first two hash bytes form a 16-bit number that is reduced to a hue: bytes 1 and 144 give
// 400, so hue 40. Saturation stays within 150 to 229 and brightness within 120 to 199, which keeps
// the background dark enough for white text.
QColor colourFor(const QString& key) {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    const int hue = (quint8(hash.at(0)) << 8 | quint8(hash.at(1))) % 360;
    return QColor::fromHsv(hue, 150 + quint8(hash.at(2)) % 80, 120 + quint8(hash.at(3)) % 80);
}

} // namespace

CataloguePictures::CataloguePictures()
    : m_cache(64 * 1024 * 1024) {}

std::optional<QSize> CataloguePictures::sizeForSuffix(const QString& suffix) {
    for (const auto& size : kSizes) {
        if (suffix == QLatin1String(size.suffix))
            return QSize(size.width, size.height);
    }
    return std::nullopt;
}

QByteArray CataloguePictures::draw(const QString& title, const QString& key, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colourFor(key));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = painter.font();
        font.setPixelSize(std::max(8, size.height() / 8));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const int margin = size.width() / 20;
        QRect area = image.rect().adjusted(margin, margin, -margin, -margin);
        // A still's title stands in its upper part, clear of a play button in the middle;
        // a logo's fills it.
        const bool logo =
            key.startsWith(QLatin1String("channel/")) || key.endsWith(QLatin1String("-logo"));
        if (!logo)
            area.setBottom(size.height() * 11 / 20);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, title);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray CataloguePictures::picture(const QString& title, const QString& key, const QSize& size) {
    // The title is not part of the cache key, so a caller must use a different key whenever the
    // drawn text differs.
    const QString cacheKey =
        QStringLiteral("%1@%2x%3").arg(key).arg(size.width()).arg(size.height());
    if (const QByteArray* cached = m_cache.object(cacheKey))
        return *cached;
    const QByteArray png = draw(title, key, size);
    // The cache owns the new copy and counts its cost in bytes. QCache deletes an object at once
    // when its cost exceeds the maximum, hence the cap.
    m_cache.insert(cacheKey, new QByteArray(png),
                   int(std::min<qsizetype>(png.size(), m_cache.maxCost())));
    return png;
}
