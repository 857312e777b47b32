#pragma once

#include <QByteArray>
#include <QCache>
#include <QSize>
#include <QString>

#include <optional>

// The catalogue's pictures, drawn on demand: the title in white on a colour of its own, as PNG.
// Only the sizes the client asks for are drawn; recent ones are kept.
class CataloguePictures {
public:
    CataloguePictures();

    // "_768x432" and the other variants of a picture's name, or the plain name (no suffix).
    static std::optional<QSize> sizeForSuffix(const QString& suffix);
    static QByteArray draw(const QString& title, const QString& key, const QSize& size);

    // Drawn once per key and size while the cache has room.
    QByteArray picture(const QString& title, const QString& key, const QSize& size);

private:
    QCache<QString, QByteArray> m_cache;
};
