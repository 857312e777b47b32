/*
 * Holds one picture and paints it by content mode through a cached copy scaled to its size on
 * screen. The picture setters first cancel a running load, then go through show, which drops the
 * scaled copy and announces the change. m_token ties a load to its answer: loaded accepts only the
 * token now held, and 0 means that nothing is running. Painting asks targetRect where the picture
 * goes and scaledFor for the pixels to put there.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/Images.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ImageView::ImageView(QWidget* parent)
    : View(parent) {}

ImageView::~ImageView() {
    cancelImageLoad();
}

ImageLoader& ImageView::imageLoader() const {
    return m_loader ? *m_loader : ImageLoader::sharedLoader();
}

void ImageView::setImage(const QPixmap& image) {
    cancelImageLoad();
    show(image);
}

void ImageView::setImageNamed(const QString& name) {
    cancelImageLoad();
    show(Images::imageNamed(name), name);
}

void ImageView::setContentMode(ContentMode mode) {
    m_contentMode = mode;
    update();
}

// A name is kept only with a picture that is not null, and only a named picture can count as
// vector, because drawing it anew needs the name to find its file.
void ImageView::show(const QPixmap& image, const QString& name) {
    m_image = image;
    m_scaled = {};
    m_imageName = image.isNull() ? QString() : name;
    m_vector = !m_imageName.isEmpty() && Images::isVector(Images::pathForName(m_imageName));
    // The size hint follows the picture, so the layout has to ask for it again.
    updateGeometry();
    update();
    emit imageChanged();
}

void ImageView::cancelImageLoad() {
    if (m_token == 0)
        return;
    imageLoader().cancel(m_token);
    m_token = 0;
}

void ImageView::setImageWithURL(const QUrl& url, const QPixmap& placeholder,
                                Completion completion) {
    cancelImageLoad();
    m_url = url;
    ImageLoader& loader = imageLoader();
    const QPixmap cached = loader.cachedImage(url);
    show(cached.isNull() ? placeholder : cached);
    // The token is known only once loadImage returns; a completion never runs inside it.
    m_token =
        loader.loadImage(url, this,
                         [this, completion = std::move(completion)](
                             ImageLoader::Token token, const QPixmap& image, const Error& error) {
                             loaded(token, image, error, completion);
                         });
}

void ImageView::loaded(ImageLoader::Token token, const QPixmap& image, const Error& error,
                       const Completion& completion) {
    // A picture of an earlier load (a reused cell's previous row) never lands.
    if (token != m_token)
        return;
    // Cleared before show and the completion run, so isLoading is already false for them and a
    // load they start keeps its own token.
    m_token = 0;
    // A failed load leaves the placeholder in place.
    if (!image.isNull())
        show(image);
    if (completion)
        completion(image, error);
}

// For a 200x100 picture in bounds of 100x100 at the origin, ScaleAspectFit gives 100x50 at (0,
// 25), while ScaleAspectFill and Center give 200x100 at (-50, 0), whose sides the view clips. An
// empty picture gives an empty rectangle, which paintEvent skips.
QRectF ImageView::targetRect(const QSizeF& image, const QRectF& bounds, ContentMode mode) {
    if (image.isEmpty())
        return {};
    QSizeF size = image;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::ScaleAspectFit:
        size = image.scaled(bounds.size(), Qt::KeepAspectRatio);
        break;
    case ContentMode::ScaleAspectFill:
        size = image.scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case ContentMode::Center:
        break;
    }
    QRectF target(QPointF(), size);
    target.moveCenter(bounds.center());
    return target;
}

int ImageView::widthForHeight(int height) const {
    const QSizeF size = m_image.deviceIndependentSize();
    // Adding 0.5 rounds to the nearest pixel: a 300x200 picture at height 101 gives 151.5, so 152.
    // The empty check also keeps the height from dividing by zero.
    return size.isEmpty() ? 0 : int(height * size.width() / size.height() + 0.5);
}

QSize ImageView::sizeHint() const {
    return m_image.isNull() ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackground(painter);
    if (m_image.isNull())
        return;
    const QRectF target =
        targetRect(m_image.deviceIndependentSize(), QRectF(rect()), m_contentMode);
    if (target.isEmpty())
        return;
    const QPixmap& drawn = scaledFor(target);
    // A raster picture lands on whole pixels at its scaled size, so it is copied, not filtered
    // again; a vector one is drawn where it was before.
    const QRectF placed = m_vector ? target
                                   : QRectF(QPointF(std::round(target.x()), std::round(target.y())),
                                            drawn.deviceIndependentSize());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle counts the pixmap's own pixels, hence size() and not the device
    // independent size.
    painter.drawPixmap(placed, drawn, QRectF(QPointF(), QSizeF(drawn.size())));
}

const QPixmap& ImageView::scaledFor(const QRectF& target) {
    const double ratio = devicePixelRatioF();
    // In device pixels: a target of 100x50 at ratio 1.5 needs 150x75. At least one pixel each way,
    // since a very thin target could round to nothing.
    const QSize pixels = (target.size() * ratio).toSize().expandedTo(QSize(1, 1));
    if (!m_scaled.isNull() && m_scaledPixels == pixels)
        return m_scaled;
    m_scaledPixels = pixels;
    // A vector picture is drawn anew for its size on screen rather than stretched.
    if (m_vector) {
        m_scaled = Images::imageNamed(m_imageName, target.size());
        return m_scaled;
    }
    // The target already has the shape the mode asks for, so the ratio is not kept a second time
    // here.
    m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With the ratio set, deviceIndependentSize gives back the size on screen, which paintEvent
    // uses to place the copy.
    m_scaled.setDevicePixelRatio(ratio);
    return m_scaled;
}
