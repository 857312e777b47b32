#pragma once

#include "platform/ui/View.h"

#include <QPointF>
#include <QRectF>
#include <QScroller>
#include <QSizeF>

#include <memory>

class Animation;

// A view whose content is larger than itself: the content view holds the subviews and moves
// by the content offset, which stays between the origin and the content's far end. It scrolls
// kinetically by dragging with the mouse or a finger (a touch nobody takes arrives as mouse
// events), and by the wheel; a vertical wheel scrolls content that only moves sideways. A drag
// and its deceleration move on the platform's kinetic scroller, frame by frame in real time; an
// animated offset runs on the platform's animation (the manual clock in tests).
class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    // Subviews go in here; it is as large as the content, and at least as large as the view.
    QWidget* contentView() const { return m_contentView; }

    void setContentSize(const QSizeF& size);
    QSizeF contentSize() const { return m_contentSize; }

    // Animated on the platform's animation (its manual clock in tests). A drag, or an offset set
    // without animation, stops a running animation.
    void setContentOffset(const QPointF& offset, bool animated = false);
    QPointF contentOffset() const { return m_contentOffset; }
    QPointF maximumContentOffset() const;
    // The part of the content in view, in the content's coordinates.
    QRectF visibleRect() const;
    // The least movement that brings the rectangle (content coordinates) into view.
    void scrollRectToVisible(const QRectF& rect, bool animated);

    void setScrollEnabled(bool enabled);
    bool isScrollEnabled() const { return m_scrollEnabled; }

    // The finger or button is down on the content; it has started moving it; it has let go and
    // the content is still moving.
    bool isTracking() const;
    bool isDragging() const;
    bool isDecelerating() const;
    bool isAnimatingScroll() const;
    // Ends a running animation or deceleration where it is.
    void stopScrolling();

    QScroller* scroller() const;

signals:
    void didScroll();
    void willBeginDragging();
    // A drag, its deceleration or an animated scroll has come to rest.
    void didEndScrolling();

protected:
    // Runs whenever the content offset, the bounds or the content size change.
    virtual void layoutSubviews() {}

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyOffset(const QPointF& offset);
    QPointF clamped(const QPointF& offset) const;
    void refit();
    void updateContentGeometry();
    void scrollerStateChanged(QScroller::State state);
    void cancelAnimation();

    QWidget* m_contentView;
    QSizeF m_contentSize;
    QPointF m_contentOffset;
    bool m_scrollEnabled = true;
    bool m_pressed = false;
    std::shared_ptr<Animation> m_animation;
};
