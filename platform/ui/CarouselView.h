#pragma once

#include "platform/ui/CarouselOption.h"
#include "platform/ui/CarouselViewDataSource.h"
#include "platform/ui/CarouselViewDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <deque>
#include <map>
#include <memory>

class Animation;
class FocusRing;
class TapGestureRecognizer;

// Items side by side around a current one in the centre. A drag moves them (the scroll speed
// scales the drag), and when the finger lets go they carry on and slow down by the deceleration
// rate until an item rests in the centre; a wheel step or an arrow key moves to the next item.
// The scroll offset counts in items: item i is centred at offset i. Only the items in view have
// views, made by the data source, which gets back the views that left the view. Movement runs
// on the platform's animation, frame by frame (tests move it with the manual clock). Data source
// and delegate are held weakly.
class CarouselView : public View {
    Q_OBJECT
public:
    explicit CarouselView(QWidget* parent = nullptr);
    ~CarouselView() override;

    // Setting the data source reloads; setting the delegate asks for the options anew.
    void setDataSource(CarouselViewDataSource* dataSource);
    CarouselViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDelegate(CarouselViewDelegate* delegate);
    CarouselViewDelegate* delegate() const { return m_delegate.get(); }

    void setType(CarouselType type);
    CarouselType type() const { return m_type; }
    // Items moved per item width dragged; 1 unless set.
    void setScrollSpeed(double speed);
    double scrollSpeed() const { return m_scrollSpeed; }
    // The share of its speed a released drag keeps after each tenth of a second, from 0 (stops
    // at once) to 1 (never slows down, held just below); 0.95 unless set.
    void setDecelerationRate(double rate);
    double decelerationRate() const { return m_decelerationRate; }
    void setScrollEnabled(bool enabled);
    bool isScrollEnabled() const { return m_scrollEnabled; }

    // Asks the data source and the options anew; the current item stays where it can.
    void reloadData();
    int numberOfItems() const { return m_count; }

    // The item nearest the centre; -1 without items.
    int currentItemIndex() const;
    // At once, without animation.
    void setCurrentItemIndex(int index);
    QWidget* currentItemView() const { return itemViewAtIndex(currentItemIndex()); }
    double scrollOffset() const { return m_offset; }
    void setScrollOffset(double offset);
    // The shortest way round when the carousel wraps.
    void scrollToItemAtIndex(int index, bool animated);
    bool isDragging() const { return m_dragging; }
    // Moving by itself: a released drag or an animated scroll.
    bool isScrolling() const;

    // The view of an item in view, else null.
    QWidget* itemViewAtIndex(int index) const;
    // The index of an item view in view, or of the item view that holds the given view; -1.
    int indexOfItemView(const QWidget* view) const;
    // In the order of the items.
    QList<int> indexesForVisibleItems() const;
    QList<QWidget*> visibleItemViews() const;

    double itemWidth() const;
    bool isWrapEnabled() const;
    // The value in use, answered by the delegate or the carousel's own.
    double valueForOption(CarouselOption option) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Sample {
        qint64 time;
        double offset;
    };

    double defaultValue(CarouselOption option) const;
    void askOptions();
    double normalized(double offset) const;
    // The signed distance in items from the scroll offset to the item, the short way round.
    double distanceTo(int index) const;
    double slotWidth() const;
    void layoutItems();
    QWidget* loadView(int index);
    void recycle(QWidget* view);
    void applyFade(QWidget* view, double distance);
    void reportCurrentIndex();
    void updateFocusRing();

    void animateTo(double target, double duration, bool decelerating);
    void stopAnimation();
    void settle(double velocity);
    void tapped(const QPointF& location);
    void moveBy(int items);

    WeakDelegate<CarouselViewDataSource> m_dataSource;
    WeakDelegate<CarouselViewDelegate> m_delegate;
    CarouselType m_type = CarouselType::Linear;
    double m_scrollSpeed = 1.0;
    double m_decelerationRate = 0.95;
    bool m_scrollEnabled = true;

    int m_count = 0;
    double m_offset = 0;
    int m_reportedIndex = -1;
    QHash<int, double> m_options;
    double m_measuredItemWidth = 0;
    std::map<int, QPointer<QWidget>> m_visible;
    QList<QPointer<QWidget>> m_reusable;

    bool m_pressed = false;
    bool m_dragging = false;
    double m_pressX = 0;
    double m_pressOffset = 0;
    std::deque<Sample> m_samples;
    int m_wheelRemainder = 0;
    std::shared_ptr<Animation> m_animation;

    TapGestureRecognizer* m_tap;
    FocusRing* m_focusRing;
};
