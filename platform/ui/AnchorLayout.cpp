/*
 * Places a widget's children by solving linear equations between edges, centres and sizes.
 * setGeometry() runs one pass: a Solver gives the widgets named by constraints a Frame of two
 * Spans, fills in unknown parts round by round and writes the rounded result to the children. The
 * container and other widgets of its window serve as fixed references. A part once known is not
 * changed by a constraint, so in a conflict the one applied first wins. AnchorLayout keeps the
 * constraints, their back pointers and the layout items, and invalidates itself when constraints
 * come or go.
 */
#include "platform/ui/AnchorLayout.h"

#include <QHash>
#include <QSet>
#include <QWidgetItem>

#include <cmath>
#include <optional>
#include <utility>

namespace {

enum class Part { Start, End, Center, Size };

// One axis of a frame: any two of its parts give the other two.
struct Span {
    // Zero, one or all four of these are known: the first set() fills one, the second lets
    // derive() complete the span.
    std::optional<double> start;
    std::optional<double> end;
    std::optional<double> center;
    std::optional<double> size;

    std::optional<double>& at(Part part) {
        switch (part) {
        case Part::Start:
            return start;
        case Part::End:
            return end;
        case Part::Center:
            return center;
        case Part::Size:
            break;
        }
        return size;
    }
    bool hasPosition() const { return start || end || center; }

    // False when the part is known already (that constraint came too late).
    bool set(Part part, double value) {
        std::optional<double>& slot = at(part);
        if (slot)
            return false;
        slot = value;
        derive();
        return true;
    }

    // Does nothing while fewer than two parts are known. Start 10 and center 60 give a length of 2
    // * (60 - 10) = 100 and so an end of 110; end 110 and center 60 lead back to start 10.
    void derive() {
        if (size && start)
            fill(*start, *size);
        else if (size && end)
            fill(*end - *size, *size);
        else if (size && center)
            fill(*center - *size / 2, *size);
        else if (start && end)
            fill(*start, *end - *start);
        else if (start && center)
            fill(*start, 2 * (*center - *start));
        else if (end && center)
            fill(2 * *center - *end, 2 * (*end - *center));
    }

    // The length may be negative, as when an end lies before its start; Solver::apply() turns that
    // into size 0.
    void fill(double from, double length) {
        start = from;
        size = length;
        end = from + length;
        center = from + length / 2;
    }

    // Start and length for the widget: what is known, the current values for the rest.
    std::pair<double, double> resolve(double currentStart, double currentSize) const {
        if (start && size)
            return {*start, *size};
        // After solve() a placed span with a position has a size too, so a size alone is the
        // partial case to expect here: the widget is resized but stays where it is.
        if (size)
            return {currentStart, *size};
        if (start)
            return {*start, currentSize};
        if (end)
            return {*end - currentSize, currentSize};
        if (center)
            return {*center - currentSize / 2, currentSize};
        return {currentStart, currentSize};
    }
};

struct Frame {
    Span horizontal;
    Span vertical;
    bool placed = false; // its geometry is ours to set
};

// The bool is true for the horizontal axis. Leading and Trailing mean left and right here,
// whatever the layout direction.
std::pair<bool, Part> split(LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
        return {true, Part::Start};
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
        return {true, Part::End};
    case LayoutAttribute::CenterX:
        return {true, Part::Center};
    case LayoutAttribute::Width:
        return {true, Part::Size};
    case LayoutAttribute::Top:
        return {false, Part::Start};
    case LayoutAttribute::Bottom:
        return {false, Part::End};
    case LayoutAttribute::CenterY:
        return {false, Part::Center};
    case LayoutAttribute::Height:
    case LayoutAttribute::NotAnAttribute:
        break;
    }
    return {false, Part::Size};
}

// Works out the frames of one layout pass.
class Solver {
public:
    Solver(QWidget* container, const QRect& area, const QList<LayoutConstraintPtr>& constraints)
        : m_container(container)
        , m_constraints(constraints) {
        // The container's frame keeps placed = false, so its spans are read but not overwritten.
        // The area is in the container's own coordinates, the same ones its children's geometry
        // uses.
        m_frames[container].horizontal.fill(area.x(), area.width());
        m_frames[container].vertical.fill(area.y(), area.height());
        // Every frame is made here: the passes keep pointers into the table.
        for (const LayoutConstraintPtr& constraint : constraints) {
            for (QWidget* item : {constraint->firstItem(), constraint->secondItem()})
                addFrame(item);
        }
    }

    void solve() {
        // Bounded: every round that goes on fixes at least one more part.
        for (int round = 0; round < 4 * 4 * (m_frames.size() + 1); ++round) {
            // The order sets the priority: explicit constraints first, then size hints, then
            // current geometry. A fallback runs only when the steps before it found nothing, and
            // any success starts a new round, so constraints can build on the value just gained.
            if (!propagate() && !fillIntrinsicSizes() && !keepUnconstrainedAxes())
                return;
        }
    }

    void apply() {
        for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
            if (!it->placed)
                continue;
            QWidget* widget = const_cast<QWidget*>(it.key());
            const QRect current = widget->geometry();
            const auto [x, width] = it->horizontal.resolve(current.x(), current.width());
            const auto [y, height] = it->vertical.resolve(current.y(), current.height());
            // Edges are rounded, not sizes, so that neighbours sharing an edge leave no gap or
            // overlap. Two widgets 33.4 wide placed side by side from 0 cover 0 to 33 and 33 to
            // 67; the second becomes 34 wide.
            const int left = int(std::lround(x));
            const int top = int(std::lround(y));
            const int right = int(std::lround(x + width));
            const int bottom = int(std::lround(y + height));
            widget->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
        }
    }

private:
    void addFrame(QWidget* widget) {
        if (!widget || m_frames.contains(widget))
            return;
        // Direct children of the container are the widgets this pass may move. Their spans start
        // empty, to be filled by solve().
        if (widget->parentWidget() == m_container) {
            m_frames[widget].placed = true;
            return;
        }
        // Any other widget of the window is a fixed reference, in the container's coordinates.
        const QWidget* window = m_container->window();
        // A widget of another window gets no frame, and propagate() skips the constraints that
        // name it.
        if (widget->window() != window)
            return;
        // Going through the window works for widgets that are not related by parentage. With the
        // container at (50, 20) in the window and the widget at (10, 100), the origin is (-40,
        // 80).
        const QPoint origin =
            widget->mapTo(window, QPoint()) - m_container->mapTo(window, QPoint());
        Frame& frame = m_frames[widget];
        frame.horizontal.fill(origin.x(), widget->width());
        frame.vertical.fill(origin.y(), widget->height());
    }

    Frame* frameOf(QWidget* widget) {
        const auto it = widget ? m_frames.find(widget) : m_frames.end();
        return it == m_frames.end() ? nullptr : &*it;
    }

    static Span& spanOf(Frame& frame, bool horizontal) {
        return horizontal ? frame.horizontal : frame.vertical;
    }

    // Goes over the constraints once, reading each as first = second * multiplier + constant, and
    // solves for whichever side is unknown. Returns whether a part became known. Values found
    // early in the list are used by later constraints in the same round; the reverse order takes
    // another round.
    bool propagate() {
        bool progress = false;
        for (const LayoutConstraintPtr& constraint : m_constraints) {
            Frame* first = frameOf(constraint->firstItem());
            if (!first)
                continue;
            const auto [firstAxis, firstPart] = split(constraint->firstAttribute());
            Span& firstSpan = spanOf(*first, firstAxis);
            // Without a second item the constant is the value itself, such as a fixed width. set()
            // refuses a known part, so this counts as progress once and the rounds can come to an
            // end.
            if (!constraint->secondItem()) {
                if (first->placed && firstSpan.set(firstPart, constraint->constant()))
                    progress = true;
                continue;
            }
            Frame* second = frameOf(constraint->secondItem());
            if (!second)
                continue;
            // The two axes may differ, so a height can be tied to a width.
            const auto [secondAxis, secondPart] = split(constraint->secondAttribute());
            Span& secondSpan = spanOf(*second, secondAxis);
            const std::optional<double> from = secondSpan.at(secondPart);
            const std::optional<double> to = firstSpan.at(firstPart);
            const double multiplier = constraint->multiplier();
            // Forward: against a container whose right edge is 300, multiplier 1 and constant -20
            // put the first item's right edge at 280. If both sides are known the constraint is
            // passed over, even if they disagree.
            if (!to && from && first->placed) {
                firstSpan.set(firstPart, *from * multiplier + constraint->constant());
                progress = true;
            } else if (to && !from && second->placed && multiplier != 0) {
                // Backward: a first item whose left edge is 50, tied to the second's right edge
                // with constant 8, puts that right edge at 42. A multiplier of 0 cannot be
                // inverted and is excluded above.
                secondSpan.set(secondPart, (*to - constraint->constant()) / multiplier);
                progress = true;
            }
        }
        return progress;
    }

    // A placed widget with a position but no size takes the size it asks for.
    bool fillIntrinsicSizes() {
        return forEachPlacedAxis([](const QWidget* widget, Span& span, const Span& across,
                                    bool horizontal) {
            // A span without a position is left alone: it may still get one in a later round, and
            // if nothing reaches it, it keeps its geometry.
            if (span.size || !span.hasPosition())
                return false;
            // A plain QWidget without a layout has the invalid hint (-1, -1), which becomes 0 by
            // 0.
            const QSize hint = widget->sizeHint().expandedTo(QSize(0, 0));
            if (horizontal)
                return span.set(Part::Size, hint.width());
            // Wrapped text needs its final width to know its height. When the width is still
            // unknown, the plain hint is used.
            const bool byWidth = widget->hasHeightForWidth() && across.size;
            return span.set(Part::Size, byWidth
                                            ? widget->heightForWidth(int(std::lround(*across.size)))
                                            : hint.height());
        });
    }

    // An axis that no constraint reaches keeps the geometry the widget has (a view placed by
    // its container), so that others can be placed against it.
    bool keepUnconstrainedAxes() {
        return forEachPlacedAxis(
            [](const QWidget* widget, Span& span, const Span&, bool horizontal) {
                if (span.size || span.hasPosition())
                    return false;
                const QRect current = widget->geometry();
                if (horizontal)
                    span.fill(current.x(), current.width());
                else
                    span.fill(current.y(), current.height());
                return true;
            });
    }

    // The horizontal axis of each frame first, so that a height can follow from the width.
    template <typename Step> bool forEachPlacedAxis(Step step) {
        bool progress = false;
        for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
            if (!it->placed)
                continue;
            // step() stands before the || so that it runs even when progress is already true; the
            // other way round, later axes would be skipped.
            progress = step(it.key(), it->horizontal, it->vertical, true) || progress;
            progress = step(it.key(), it->vertical, it->horizontal, false) || progress;
        }
        return progress;
    }

    QWidget* m_container;
    const QList<LayoutConstraintPtr>& m_constraints;
    QHash<const QWidget*, Frame> m_frames;
};

} // namespace

AnchorLayout::AnchorLayout(QWidget* widget)
    : QLayout(widget) {
    setContentsMargins(0, 0, 0, 0);
    // Together with the zero size hints, this keeps the layout from imposing a size on its
    // container.
    setSizeConstraint(QLayout::SetNoConstraint);
}

AnchorLayout::~AnchorLayout() {
    // Constraints are shared and may outlive the layout, so their back pointers must be cleared.
    // Deleting the items does not delete the widgets.
    for (const LayoutConstraintPtr& constraint : std::as_const(m_constraints))
        constraint->m_layout = nullptr;
    qDeleteAll(m_items);
}

AnchorLayout* AnchorLayout::forView(QWidget* widget) {
    if (!widget)
        return nullptr;
    if (!widget->layout())
        return new AnchorLayout(widget);
    // Null when the widget already has a layout of another kind, so callers must check the result.
    return qobject_cast<AnchorLayout*>(widget->layout());
}

void AnchorLayout::addConstraint(const LayoutConstraintPtr& constraint) {
    if (!constraint || m_constraints.contains(constraint))
        return;
    // A constraint belongs to one layout at a time. Its former layout must let go before m_layout
    // is set, because removeConstraint() clears that pointer.
    if (constraint->m_layout)
        constraint->m_layout->removeConstraint(constraint);
    constraint->m_layout = this;
    m_constraints.append(constraint);
    manage(constraint->firstItem());
    manage(constraint->secondItem());
    invalidate();
}

void AnchorLayout::addConstraints(const QList<LayoutConstraintPtr>& constraints) {
    for (const LayoutConstraintPtr& constraint : constraints)
        addConstraint(constraint);
}

void AnchorLayout::removeConstraint(const LayoutConstraintPtr& constraint) {
    if (!constraint || !m_constraints.removeOne(constraint))
        return;
    // The widgets keep their layout items. Later passes give them a frame only if another
    // constraint still names them.
    constraint->m_layout = nullptr;
    invalidate();
}

void AnchorLayout::removeConstraints(const QList<LayoutConstraintPtr>& constraints) {
    for (const LayoutConstraintPtr& constraint : constraints)
        removeConstraint(constraint);
}

void AnchorLayout::layoutIfNeeded() {
    QWidget* container = parentWidget();
    if (!container)
        return;
    // Runs a pass now if the layout was invalidated, instead of waiting for the posted layout
    // request.
    activate();
    // A hidden widget that was resized tells its layout only when it is shown.
    const QRect area = container->contentsRect();
    if (geometry() != area)
        setGeometry(area);
}

// The layout keeps an item for each placed child so that a change of the child's size hint, or
// its deletion, reaches the layout.
void AnchorLayout::manage(QWidget* widget) {
    // Several constraints usually name the same widget, hence the check for an existing item. The
    // parent is compared at the time of the call, so a child should be parented before its
    // constraint is added.
    if (!widget || widget->parentWidget() != parentWidget() || isManaged(widget))
        return;
    m_items.append(new QWidgetItem(widget));
}

bool AnchorLayout::isManaged(const QWidget* widget) const {
    for (const QLayoutItem* item : m_items) {
        if (item->widget() == widget)
            return true;
    }
    return false;
}

void AnchorLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* AnchorLayout::itemAt(int index) const {
    // QLayout walks the items until it gets null, which value() returns past the end.
    return m_items.value(index);
}

QLayoutItem* AnchorLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The item now belongs to the caller; the destructor will no longer delete it.
    return m_items.takeAt(index);
}

int AnchorLayout::count() const {
    return int(m_items.size());
}

QSize AnchorLayout::sizeHint() const {
    return {0, 0};
}

QSize AnchorLayout::minimumSize() const {
    return {0, 0};
}

void AnchorLayout::setGeometry(const QRect& rect) {
    // The base class stores the rectangle, which layoutIfNeeded() later compares with the
    // container's contents.
    QLayout::setGeometry(rect);
    QWidget* container = parentWidget();
    if (!container)
        return;
    Solver solver(container, rect, m_constraints);
    solver.solve();
    solver.apply();
}
