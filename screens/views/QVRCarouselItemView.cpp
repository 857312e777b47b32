/*
 * Layers a picture, a decal, two labels and a black cover, and places them by hand on a resize.
 * Dimming is the cover's alpha: setFaded stops a running fade, reads the alpha reached so far and
 * lets applyFade carry it to the target, either at once or step by step through an animation.
 */
#include "screens/views/QVRCarouselItemView.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ExclusiveTouch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QResizeEvent>

namespace {

// The label heights are fixed; resizeEvent stacks the labels upwards from the bottom edge.
constexpr int kTextInset = 24;
constexpr int kTitleHeight = 34;
constexpr int kSubtitleHeight = 44;

} // namespace

// Sibling widgets stack in the order they are created, which here is the order the members are
// declared in. The cover comes last and so dims the texts along with the picture; moving the
// members around in the class would change what lies on top.
QVRCarouselItemView::QVRCarouselItemView(QWidget* parent)
    : View(parent)
    , m_imageView(new ImageView(this))
    , m_activeItemFade(new ImageView(this))
    , m_titleLabel(new Label(this))
    , m_subtitleLabel(new Label(this))
    , m_fadeView(new View(this)) {
    setBackgroundColor(Qt::black);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->setImageNamed(QStringLiteral("no_image_big"));

    // The decal darkens the picture's lower part so the texts stay readable, and marks it current.
    m_activeItemFade->setObjectName(QStringLiteral("activeItemFade"));
    m_activeItemFade->setContentMode(ImageView::ContentMode::ScaleToFill);
    m_activeItemFade->setImageNamed(QStringLiteral("decal_carousel_active"));

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(UIFontQVR::titleFontLarge());
    m_titleLabel->setTextColor(UIColorQVR::tabBarSelectedTextColor());
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_subtitleLabel->setFont(UIFontQVR::systemFontOfSize(15));
    m_subtitleLabel->setTextColor(UIColorQVR::contentSliderTitleTextColor());
    m_subtitleLabel->setNumberOfLines(2);
    m_subtitleLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_fadeView->setObjectName(QStringLiteral("fadeView"));
    m_fadeView->setBackgroundColor(Qt::black);
    m_fadeView->setAlpha(0);

    // Has to follow the creation of all the parts: a child added later would take presses itself.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Its parts take no presses themselves, so the item holds the window's touch for them.
    ExclusiveTouch::setExclusiveTouch(this);
}

QVRCarouselItemView::~QVRCarouselItemView() = default;

void QVRCarouselItemView::setFaded(bool faded, bool animated) {
    // A fade still running would go on writing the alpha against the new one, so it is cancelled
    // before the alpha is read as the new start.
    if (m_fade)
        m_fade->cancel();
    m_fade.reset();
    const double from = m_fadeView->alpha();
    if (!animated) {
        // Progress 1 gives from + (to - from), which is the target itself.
        applyFade(faded, 1, from);
        return;
    }
    // The start is captured by value, since the view's alpha changes while the animation runs.
    m_fade = Animation::animate(this, Animation::fadeDuration,
                                [this, faded, from](double p) { applyFade(faded, p, from); });
}

void QVRCarouselItemView::applyFade(bool faded, double progress, double from) {
    const double to = faded ? fadedAlpha : 0.0;
    // Fading from 0 to 0.75, the alpha is 0.375 at progress 0.5; if the fade is turned back there,
    // the next one runs from 0.375 to 0 without a jump.
    m_fadeView->setAlpha(from + (to - from) * progress);
    // The decoration switches with the fade's start, like the alpha's target.
    m_activeItemFade->setHidden(faded);
}

void QVRCarouselItemView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    const QRect bounds = rect();
    m_imageView->setGeometry(bounds);
    m_fadeView->setGeometry(bounds);
    m_activeItemFade->setGeometry(bounds);
    const int textWidth = width() - 2 * kTextInset;
    // In an item 300 high the subtitle starts at 300 - 24 - 44 = 232 and the title at 232 - 34 =
    // 198, directly above it.
    const int subtitleTop = height() - kTextInset - kSubtitleHeight;
    m_subtitleLabel->setGeometry(kTextInset, subtitleTop, textWidth, kSubtitleHeight);
    m_titleLabel->setGeometry(kTextInset, subtitleTop - kTitleHeight, textWidth, kTitleHeight);
}
