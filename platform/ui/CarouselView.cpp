/*
 * Shows a row of item views around a fractional offset counted in items, where 2.5 lies halfway
 * between items 2 and 3. Drags, wheel, keys and animations all end in setScrollOffset(), which
 * brings the offset into range, lays out the views in reach and then reports a new current item.
 * Views come from the data source through loadView() and go back to a reuse list when they leave.
 * The delegate's options are cached by askOptions(), which has to run again whenever the delegate,
 * the data or the size changes.
 */
#include "platform/ui/CarouselView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/PointerLists.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Spacing must come before VisibleItems: the default of the latter reads the spacing already
// stored in the same pass.
constexpr CarouselOption kOptions[] = {
    CarouselOption::Wrap,         CarouselOption::Spacing, CarouselOption::VisibleItems,
    CarouselOption::FadeMin,      CarouselOption::FadeMax, CarouselOption::FadeRange,
    CarouselOption::FadeMinAlpha,
};

// Drag samples older than this tell nothing of the speed at release.
constexpr qint64 kVelocityWindowMs = 100;
// The shortest and longest run of a released drag, in seconds.
constexpr double kShortestRun = 0.15;
constexpr double kLongestRun = 2.0;
// Closer than this to an item counts as resting on it.
constexpr double kResting = 0.001;

// Brings negative indexes into range too: -1 of 5 gives 4, and -7 gives 3. The count must not be
// 0.
int wrapIndex(int index, int count) {
    return ((index % count) + count) % count;
}

} // namespace

CarouselView::CarouselView(QWidget* parent)
    : View(parent)
    , m_tap(new TapGestureRecognizer(this))
    , m_focusRing(new FocusRing(this)) {
    setFocusPolicy(Qt::TabFocus);
    connect(m_tap, &TapGestureRecognizer::tapped, this, &CarouselView::tapped);
    askOptions();
}

CarouselView::~CarouselView() {
    // Cancelling drops the completion, so no end of scrolling is reported during destruction.
    stopAnimation();
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

void CarouselView::setDataSource(CarouselViewDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

void CarouselView::setDelegate(CarouselViewDelegate* delegate) {
    m_delegate = delegate;
    // Asked before the offset is set again, because wrapping decides how the offset is brought
    // into range.
    askOptions();
    setScrollOffset(m_offset);
}

void CarouselView::setType(CarouselType type) {
    m_type = type;
    layoutItems();
}

void CarouselView::setScrollSpeed(double speed) {
    m_scrollSpeed = std::isfinite(speed) ? speed : 1.0;
}

void CarouselView::setDecelerationRate(double rate) {
    m_decelerationRate = std::isfinite(rate) ? std::clamp(rate, 0.0, 1.0) : 0.95;
}

void CarouselView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    if (!enabled)
        m_pressed = m_dragging = false;
}

double CarouselView::defaultValue(CarouselOption option) const {
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    switch (option) {
    case CarouselOption::Wrap:
        return 0;
    case CarouselOption::Spacing:
    case CarouselOption::FadeRange:
        return 1;
    case CarouselOption::VisibleItems: {
        // Every item that can reach into the view, with one to spare on each side.
        const double slot = std::max(1.0, itemWidth() * valueForOption(CarouselOption::Spacing));
        // With a width of 300, items of 100 and spacing 1 this is 2 * ceil((150 + 50) / 100) + 1 =
        // 5.
        return 2 * std::ceil((width() / 2.0 + itemWidth() / 2.0) / slot) + 1;
    }
    case CarouselOption::FadeMin:
        return -unbounded;
    case CarouselOption::FadeMax:
        return unbounded;
    case CarouselOption::FadeMinAlpha:
        return 0;
    }
    return 0;
}

// Asks for each option once and keeps the answers, so that layout does not call the delegate for
// them on every step. Infinity is a valid answer for the fade limits; NaN falls back to the
// default.
void CarouselView::askOptions() {
    m_options.clear();
    for (const CarouselOption option : kOptions) {
        const double fallback = defaultValue(option);
        const double value =
            m_delegate ? m_delegate->valueForOption(*this, option, fallback) : fallback;
        m_options.insert(int(option), std::isnan(value) ? fallback : value);
    }
}

double CarouselView::valueForOption(CarouselOption option) const {
    const auto it = m_options.constFind(int(option));
    // An option not stored yet, as happens while askOptions() is filling the table, gives its
    // default.
    return it == m_options.constEnd() ? defaultValue(option) : *it;
}

bool CarouselView::isWrapEnabled() const {
    return valueForOption(CarouselOption::Wrap) != 0;
}

// The delegate's width wins if finite and positive, then the width of the first view loaded, then
// the carousel's own. The result is always positive.
double CarouselView::itemWidth() const {
    if (m_delegate) {
        const double width = m_delegate->carouselItemWidth(*const_cast<CarouselView*>(this));
        if (std::isfinite(width) && width > 0)
            return width;
    }
    return m_measuredItemWidth > 0 ? m_measuredItemWidth : std::max(1, width());
}

// The distance in pixels between neighbouring centres. At least 1, because offsets and drags are
// divided by it.
double CarouselView::slotWidth() const {
    return std::max(1.0, itemWidth() * std::max(0.0, valueForOption(CarouselOption::Spacing)));
}

void CarouselView::reloadData() {
    stopAnimation();
    // Old views go to the reuse list first, so the source can be offered them again below.
    for (auto& [index, view] : m_visible)
        recycle(view);
    m_visible.clear();
    m_count = m_dataSource ? std::max(0, m_dataSource->numberOfItemsInCarousel(*this)) : 0;
    m_measuredItemWidth = 0;
    askOptions();
    // The first view made tells the item width; the options that depend on it are asked again.
    if (m_count > 0 && (!m_delegate || m_delegate->carouselItemWidth(*this) <= 0)) {
        // The old offset may lie beyond a shorter list: 7 with 3 items gives index 2.
        const int index = std::clamp(int(std::lround(m_offset)), 0, m_count - 1);
        if (QWidget* view = loadView(index)) {
            // Kept as visible, so that the layout below places it or recycles it instead of losing
            // it.
            m_visible[index] = view;
            askOptions();
        }
    }
    setScrollOffset(m_offset);
}

// Wrapping maps the offset into 0 up to, but not including, the count: -0.5 of 5 items becomes
// 4.5. Otherwise it is held between the first and the last item. No items or a value that is not
// finite gives 0.
double CarouselView::normalized(double offset) const {
    if (m_count == 0 || !std::isfinite(offset))
        return 0;
    if (isWrapEnabled()) {
        const double wrapped = std::fmod(offset, double(m_count));
        return wrapped < 0 ? wrapped + m_count : wrapped;
    }
    return std::clamp(offset, 0.0, double(m_count - 1));
}

// Signed distance in items. When wrapping it takes the shorter way round: from offset 0 to item 4
// of 5 it is -1, not 4.
double CarouselView::distanceTo(int index) const {
    const double distance = index - m_offset;
    return isWrapEnabled() && m_count > 0 ? std::remainder(distance, double(m_count)) : distance;
}

int CarouselView::currentItemIndex() const {
    if (m_count == 0)
        return -1;
    const int nearest = int(std::lround(m_offset));
    // Rounding can reach the count itself: offset 4.6 of 5 wrapped items rounds to 5, which is
    // item 0.
    return isWrapEnabled() ? wrapIndex(nearest, m_count) : std::clamp(nearest, 0, m_count - 1);
}

void CarouselView::setCurrentItemIndex(int index) {
    stopAnimation();
    setScrollOffset(index);
}

// Layout comes before the report, so the current item's view is in place when the delegate and the
// focus ring look for it.
void CarouselView::setScrollOffset(double offset) {
    m_offset = normalized(offset);
    layoutItems();
    reportCurrentIndex();
}

void CarouselView::scrollToItemAtIndex(int index, bool animated) {
    if (m_count == 0)
        return;
    const int target =
        isWrapEnabled() ? wrapIndex(index, m_count) : std::clamp(index, 0, m_count - 1);
    if (!animated) {
        setCurrentItemIndex(target);
        return;
    }
    // The target may lie outside the item range when wrapping: from 4 to item 0 of 5 it runs to 5,
    // and setScrollOffset() folds that back to 0.
    animateTo(m_offset + distanceTo(target), Animation::slideDuration, false);
}

bool CarouselView::isScrolling() const {
    return m_animation && m_animation->isRunning();
}

QWidget* CarouselView::itemViewAtIndex(int index) const {
    const auto it = m_visible.find(index);
    return it == m_visible.end() ? nullptr : it->second.data();
}

// Climbs from the given widget to the carousel, so a child deep inside an item view finds its item
// as well. -1 when it belongs to none.
int CarouselView::indexOfItemView(const QWidget* view) const {
    for (; view && view != this; view = view->parentWidget()) {
        for (const auto& [index, item] : m_visible) {
            if (item == view)
                return index;
        }
    }
    return -1;
}

QList<int> CarouselView::indexesForVisibleItems() const {
    return keysOfAlive(m_visible);
}

QList<QWidget*> CarouselView::visibleItemViews() const {
    return aliveValues(m_visible);
}

QWidget* CarouselView::loadView(int index) {
    QWidget* reusing = nullptr;
    // Null entries in the reuse list are skipped.
    while (!reusing && !m_reusable.isEmpty())
        reusing = m_reusable.takeLast();
    QWidget* view =
        m_dataSource ? m_dataSource->viewForItemAtIndex(*this, index, reusing) : nullptr;
    // The source returned another view, so the one offered goes back for a later item.
    if (reusing && view != reusing)
        m_reusable.append(reusing);
    if (!view)
        return nullptr;
    if (view->parentWidget() != this)
        view->setParent(this);
    // The first view with a width sets the measured width until the next reload.
    if (m_measuredItemWidth <= 0 && view->width() > 0)
        m_measuredItemWidth = view->width();
    return view;
}

void CarouselView::recycle(QWidget* view) {
    if (!view)
        return;
    view->hide();
    m_reusable.append(view);
}

// Picks the items in reach, recycles the views of the others, then loads and places what is
// wanted. Recycling comes before loading, so a view that has just left can serve an item that
// enters.
void CarouselView::layoutItems() {
    if (m_count == 0 || !m_dataSource) {
        for (auto& [index, view] : m_visible)
            recycle(view);
        m_visible.clear();
        updateFocusRing();
        return;
    }
    // The items whose views can reach into the bounds, nearest first, as many as allowed.
    const double slot = slotWidth();
    // The farthest distance, in items, at which a view still touches the bounds: width 300 with
    // items and slots of 100 gives 2, so offset 1.5 covers steps 0 to 3.
    const double reach = (width() / 2.0 + itemWidth() / 2.0) / slot;
    const bool wrap = isWrapEnabled();
    std::map<int, double> distances;
    for (int step = int(std::ceil(m_offset - reach)); step <= int(std::floor(m_offset + reach));
         ++step) {
        if (!wrap && (step < 0 || step >= m_count))
            continue;
        const int index = wrap ? wrapIndex(step, m_count) : step;
        // With few wrapped items one index turns up at several steps and must be placed once. For
        // 3 items at offset 0 and reach 2, item 1 is met at -2 and at 1, and the nearer 1 is kept.
        const double distance = step - m_offset;
        // An item as far to the left as to the right stands on the right, as the next one.
        const auto found = distances.find(index);
        if (found == distances.end() || std::abs(distance) < std::abs(found->second) ||
            (std::abs(distance) == std::abs(found->second) && distance > found->second))
            distances[index] = distance;
    }
    std::vector<std::pair<double, int>> wanted;
    for (const auto& [index, distance] : distances)
        wanted.emplace_back(distance, index);
    std::sort(wanted.begin(), wanted.end(),
              [](const auto& a, const auto& b) { return std::abs(a.first) < std::abs(b.first); });
    const double limit = valueForOption(CarouselOption::VisibleItems);
    // An infinite or negative limit does not cap; a fraction is cut, so 2.5 allows two views. The
    // sort above makes sure the farthest are dropped.
    if (std::isfinite(limit) && limit >= 0 && double(wanted.size()) > limit)
        wanted.resize(size_t(limit));

    for (auto it = m_visible.begin(); it != m_visible.end();) {
        const bool keep =
            it->second && std::any_of(wanted.begin(), wanted.end(),
                                      [&](const auto& w) { return w.second == it->first; });
        if (!keep) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    // Farthest first, so that the nearest ends on top.
    for (auto it = wanted.rbegin(); it != wanted.rend(); ++it) {
        const auto [distance, index] = *it;
        QWidget* view = itemViewAtIndex(index);
        if (!view) {
            view = loadView(index);
            // Without a view the place stays empty, and the next layout asks the source again.
            if (!view)
                continue;
            m_visible[index] = view;
        }
        // A view keeps the size it has; an empty one gets the item width and the full height.
        const QSize size =
            view->size().isEmpty() ? QSize(int(itemWidth()), height()) : view->size();
        // With a width of 300 and a slot of 100, an item at distance -1 is centred at x = 50.
        const double centre = width() / 2.0 + distance * slot;
        view->setGeometry(QRect(int(std::lround(centre - size.width() / 2.0)),
                                (height() - size.height()) / 2, size.width(), size.height()));
        applyFade(view, distance);
        view->show();
        view->raise();
    }
    updateFocusRing();
}

// Alpha falls in a straight line from 1 to the least alpha over the fade range. With FadeMax 1,
// range 1 and least alpha 0.2, an item at 1.5 is 0.5 beyond and gets 1 - 0.5 * 0.8 = 0.6. When
// neither limit is finite, the view's alpha is left alone.
void CarouselView::applyFade(QWidget* view, double distance) {
    const double low = valueForOption(CarouselOption::FadeMin);
    const double high = valueForOption(CarouselOption::FadeMax);
    if (!std::isfinite(low) && !std::isfinite(high))
        return;
    const double beyond = distance < low ? low - distance : distance > high ? distance - high : 0;
    // Kept above 0, since it is divided by; a range of 0 becomes an almost hard edge.
    const double range = std::max(0.0001, valueForOption(CarouselOption::FadeRange));
    const double least = std::clamp(valueForOption(CarouselOption::FadeMinAlpha), 0.0, 1.0);
    View::setAlpha(view, 1.0 - std::min(1.0, beyond / range) * (1.0 - least));
}

void CarouselView::reportCurrentIndex() {
    const int index = currentItemIndex();
    if (index == m_reportedIndex)
        return;
    // Stored before the delegate is called, so scrolling from inside that call does not report the
    // same index again.
    m_reportedIndex = index;
    updateFocusRing();
    // Keyboard focus stays on the carousel, so assistive tools are told of the item that became
    // current.
    if (QWidget* view = currentItemView(); view && hasFocus()) {
        QAccessibleEvent event(view, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
    if (m_delegate)
        m_delegate->carouselCurrentItemIndexDidChange(*this);
}

void CarouselView::updateFocusRing() {
    m_focusRing->showAround(hasFocus() ? currentItemView() : nullptr);
}

void CarouselView::animateTo(double target, double duration, bool decelerating) {
    stopAnimation();
    // The run goes in a straight line between unwrapped offsets. Reading m_offset back at each
    // step would jump where it folds from the last item to the first.
    const double start = m_offset;
    const QEasingCurve curve(decelerating ? QEasingCurve::OutQuad : QEasingCurve::InOutQuad);
    m_animation = Animation::animate(
        this, duration, curve,
        [this, start, target](double progress) {
            setScrollOffset(start + (target - start) * progress);
        },
        [this] {
            // Cleared before the delegate hears of the end, so an animation it starts in that call
            // is not dropped here.
            m_animation.reset();
            if (m_delegate)
                m_delegate->carouselDidEndScrollingAnimation(*this);
        });
}

// Ends the run without telling the delegate, as cancel() discards the completion. The member is
// emptied first, so isScrolling() is false from then on.
void CarouselView::stopAnimation() {
    if (const std::shared_ptr<Animation> animation = std::move(m_animation))
        animation->cancel();
}

// Brings the offset to rest on an item, as far along as the release speed, in items per second,
// carries it.
void CarouselView::settle(double velocity) {
    if (m_count == 0)
        return;
    // Speed falls by the rate each tenth of a second, so the drag carries on velocity * tau.
    const double rate = std::min(m_decelerationRate, 0.999);
    const double tau = rate > 0 ? -0.1 / std::log(rate) : 0.0;
    // A rate of 0.5 gives a tau of about 0.144 s, so 10 items per second from offset 0 carry 1.44
    // and land on item 1. The run then lasts 2 * 1 / 10 = 0.2 s.
    double target = std::round(m_offset + velocity * tau);
    if (!isWrapEnabled())
        target = std::clamp(target, 0.0, double(m_count - 1));
    const double distance = target - m_offset;
    // Already at rest: the rounding error is removed without an animation, so no end of one is
    // reported.
    if (std::abs(distance) < kResting) {
        setScrollOffset(target);
        return;
    }
    // Eased out, a run of 2 * distance / velocity starts at the speed of the release.
    const bool carried = std::abs(velocity) > kResting && distance * velocity > 0;
    const double duration =
        carried ? std::clamp(2 * std::abs(distance) / std::abs(velocity), kShortestRun, kLongestRun)
                : Animation::fadeDuration;
    animateTo(target, duration, carried);
}

void CarouselView::tapped(const QPointF& location) {
    if (m_dragging)
        return;
    // The nearest item lies on top.
    int tapped = -1;
    double nearest = std::numeric_limits<double>::max();
    for (const auto& [index, view] : m_visible) {
        // Views overlap when the spacing is below 1. Picking the least distance matches the
        // stacking order of layoutItems().
        if (view && view->isVisible() && view->geometry().contains(location.toPoint()) &&
            std::abs(distanceTo(index)) < nearest) {
            tapped = index;
            nearest = std::abs(distanceTo(index));
        }
    }
    if (tapped >= 0 && m_delegate)
        m_delegate->didSelectItemAtIndex(*this, tapped);
}

void CarouselView::moveBy(int items) {
    if (m_count == 0)
        return;
    // Counted from the current item, not from the target of a running animation; going past the
    // ends wraps or stops there.
    scrollToItemAtIndex(currentItemIndex() + items, true);
}

void CarouselView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // The default number of visible items depends on the width, so the options are refreshed
    // before the layout.
    askOptions();
    layoutItems();
}

void CarouselView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_scrollEnabled || m_count == 0) {
        event->ignore();
        return;
    }
    // A press catches a moving carousel where it is; the release then settles it on an item.
    stopAnimation();
    m_pressed = true;
    m_dragging = false;
    m_pressX = event->globalPosition().x();
    m_pressOffset = m_offset;
    // Starts a new history, so the speed of an earlier drag cannot leak into this one.
    m_samples = {{qint64(event->timestamp()), m_offset}};
    event->accept();
}

void CarouselView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) {
        event->ignore();
        return;
    }
    const double x = event->globalPosition().x();
    if (!m_dragging && std::abs(x - m_pressX) > QApplication::startDragDistance()) {
        // Moves from here on, without a jump by the distance it took to start.
        m_dragging = true;
        m_pressX = x;
        m_pressOffset = m_offset;
    }
    if (m_dragging) {
        // Moving left raises the offset: 50 pixels to the left with a slot of 100 and speed 1 add
        // 0.5 items.
        const double offset = m_pressOffset - (x - m_pressX) * m_scrollSpeed / slotWidth();
        setScrollOffset(offset);
        // Unwrapped, so the speed does not jump where the items wrap around.
        m_samples.push_back({qint64(event->timestamp()), offset});
        // Two samples are kept however old they are; the release applies the time limit once more.
        while (m_samples.size() > 2 &&
               m_samples.back().time - m_samples.front().time > kVelocityWindowMs)
            m_samples.pop_front();
    }
    event->accept();
}

void CarouselView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    event->accept();
    if (!m_dragging) {
        // A press that stopped a movement (unless the tap started another) rests on an item.
        if (!isScrolling())
            settle(0);
        return;
    }
    m_dragging = false;
    double velocity = 0;
    const qint64 released = qint64(event->timestamp());
    // Measured from the release, so a pointer held still before letting go leaves too few samples
    // and the speed stays 0.
    while (!m_samples.empty() && released - m_samples.front().time > kVelocityWindowMs)
        m_samples.pop_front();
    if (m_samples.size() >= 2) {
        const Sample& first = m_samples.front();
        const Sample& last = m_samples.back();
        // Samples with equal times would divide by 0. Moving 0.5 items in 100 ms gives 5 items per
        // second.
        if (last.time > first.time)
            velocity = (last.offset - first.offset) * 1000.0 / double(last.time - first.time);
    }
    settle(velocity);
}

void CarouselView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Fine-grained wheels send parts of a 120 unit notch, which add up here: three events of 50
    // make one step and leave 30. A horizontal delta takes precedence over a vertical one.
    m_wheelRemainder += delta.x() != 0 ? delta.x() : delta.y();
    const int steps = m_wheelRemainder / 120;
    if (steps == 0) {
        event->accept();
        return;
    }
    m_wheelRemainder -= steps * 120;
    // Turning the wheel down or right brings the next items.
    moveBy(-steps);
    event->accept();
}

void CarouselView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        moveBy(-1);
        break;
    case Qt::Key_Right:
        moveBy(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The keys select the current item, whereas a tap selects the item under the pointer.
        if (m_count > 0 && m_delegate)
            m_delegate->didSelectItemAtIndex(*this, currentItemIndex());
        break;
    default:
        View::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CarouselView::focusInEvent(QFocusEvent* event) {
    View::focusInEvent(event);
    // The ring is shown only while the carousel has the focus, so both focus events refresh it.
    updateFocusRing();
}

void CarouselView::focusOutEvent(QFocusEvent* event) {
    View::focusOutEvent(event);
    updateFocusRing();
}
