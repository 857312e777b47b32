#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/View.h"

#include <QPixmap>
#include <QPointer>
#include <QUrl>

#include <functional>

// A picture drawn by a content mode, set directly, by name (a vector picture is drawn sharp at
// any size) or loaded from a URL. A load shows its placeholder at once (or nothing without one)
// unless the picture is cached, which shows at once instead. Whatever is set next (a picture or
// another load) cancels the running load: its completion never runs and its picture never lands.
class ImageView : public View {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };
    // The loaded picture, or a null one with the error.
    using Completion = std::function<void(const QPixmap& image, const Error& error)>;

    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    void setImage(const QPixmap& image);
    QPixmap image() const { return m_image; }
    // A name that is found nowhere shows nothing.
    void setImageNamed(const QString& name);
    const QString& imageName() const { return m_imageName; }

    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return m_contentMode; }

    // The completion runs from the event loop, also for a cached picture.
    void setImageWithURL(const QUrl& url, const QPixmap& placeholder = {},
                         Completion completion = {});
    void cancelImageLoad();
    bool isLoading() const { return m_token != 0; }
    const QUrl& imageURL() const { return m_url; }

    // The shared loader unless another is set (tests give each case its own caches).
    void setImageLoader(ImageLoader* loader) { m_loader = loader; }
    ImageLoader& imageLoader() const;

    // Where the picture lands in the view's bounds for its mode.
    static QRectF targetRect(const QSizeF& image, const QRectF& bounds, ContentMode mode);

    QSize sizeHint() const override;
    // How wide the picture is at the height, keeping its shape; 0 without a picture.
    int widthForHeight(int height) const;

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show(const QPixmap& image, const QString& name = {});
    void loaded(ImageLoader::Token token, const QPixmap& image, const Error& error,
                const Completion& completion);
    // The picture scaled to its size on screen, kept until the picture or that size changes (a
    // new bounds or mode changes it).
    const QPixmap& scaledFor(const QRectF& target);

    QPixmap m_image;
    QString m_imageName;
    bool m_vector = false;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    QPixmap m_scaled;
    QSize m_scaledPixels;
    QPointer<ImageLoader> m_loader;
    ImageLoader::Token m_token = 0;
    QUrl m_url;
};
