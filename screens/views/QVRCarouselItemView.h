#pragma once

#include "platform/ui/View.h"

#include <memory>

class Animation;
class ImageView;
class Label;

// An item of the home screen's carousel: a large picture with a title and a subtitle, and a
// fade that dims every item but the current one.
class QVRCarouselItemView : public View {
    Q_OBJECT
public:
    explicit QVRCarouselItemView(QWidget* parent = nullptr);
    ~QVRCarouselItemView() override;

    static constexpr double fadedAlpha = 0.75;

    Label* titleLabel() const { return m_titleLabel; }
    Label* subtitleLabel() const { return m_subtitleLabel; }
    ImageView* imageView() const { return m_imageView; }
    View* fadeView() const { return m_fadeView; }
    ImageView* activeItemFade() const { return m_activeItemFade; }

    void setFaded(bool faded, bool animated);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyFade(bool faded, double progress, double from);

    ImageView* m_imageView;
    ImageView* m_activeItemFade;
    Label* m_titleLabel;
    Label* m_subtitleLabel;
    View* m_fadeView;
    std::shared_ptr<Animation> m_fade;
};
