/*
 * Makes layout constraints, singly through the constraintWithItem factories or in a row from a
 * visual format string. The reader goes through the text once, moving m_pos forward and collecting
 * constraints on the way. The first fault stops it and empties the result, so a faulty format
 * never gives half a layout. An existing constraint can change its constant in place, which makes
 * the layout it belongs to run again.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/AnchorLayout.h"

#include <QDebug>

#include <optional>

namespace {

constexpr double kStandardGap = 8;
constexpr double kStandardEdgeGap = 20;

// Reads one visual format; any fault ends the reading with a reason.
class VisualFormatReader {
public:
    VisualFormatReader(const QString& format, const QHash<QString, double>& metrics,
                       const QHash<QString, QWidget*>& views)
        : m_text(format)
        , m_metrics(metrics)
        , m_views(views) {}

    // "H:|-[a]-8-[b]|" gives three constraints: a's left is 20 from its parent's left, b's left is
    // 8 from a's right, and the parent's right meets b's right with a gap of 0. Call it once per
    // reader, as position and constraints are not reset.
    QList<LayoutConstraintPtr> read() {
        readOrientation();
        const bool leadingEdge = take(u'|');
        std::optional<double> gap;
        if (leadingEdge)
            gap = readConnection(true);
        QWidget* previous = nullptr;
        // Each turn reads one view and the connection behind it; previous and gap carry over to
        // the next turn, which ties the new view to the last one.
        while (ok()) {
            QWidget* view = readView();
            if (!ok())
                break;
            // A gap without a value comes only with a fault, so the 0 put in its place never
            // reaches a caller.
            if (previous)
                add(view, m_start, previous, m_end, gap.value_or(0));
            else if (leadingEdge && edgeOf(view))
                add(view, m_start, m_edge, m_start, gap.value_or(0));
            previous = view;
            if (atEnd())
                break;
            // Found out before the connection is read, because a lone "-" means 20 before an edge
            // but 8 before a view.
            const bool trailing = peekConnectionEndsAtEdge();
            gap = readConnection(trailing);
            if (take(u'|')) {
                // The parent comes first here so that the gap stays positive: with a gap of 20, a
                // parent's right at 300 puts the view's right at 280.
                if (edgeOf(view))
                    add(m_edge, m_end, view, m_end, gap.value_or(0));
                if (!atEnd())
                    fail(QStringLiteral("text after the closing edge"));
                break;
            }
        }
        if (!ok()) {
            qWarning().noquote() << "visual format" << m_text << ":" << m_fault;
            // Constraints collected before the fault are dropped with it.
            return {};
        }
        return m_constraints;
    }

private:
    bool ok() const { return m_fault.isEmpty(); }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Past the end this gives a null character, which matches nothing the reader looks for, so
    // callers need no bounds check of their own.
    QChar peek(qsizetype ahead = 0) const {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }
    bool take(QChar c) {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void fail(const QString& reason) {
        // Only the first fault is kept; later ones tend to follow from it. The position is where
        // the reader stood at that moment.
        if (ok())
            m_fault = QStringLiteral("%1 at %2").arg(reason).arg(m_pos);
    }

    void readOrientation() {
        const bool vertical = m_text.startsWith(QLatin1String("V:"));
        // Without a prefix the position stays at 0 and the format is read as horizontal.
        if (vertical || m_text.startsWith(QLatin1String("H:")))
            m_pos = 2;
        m_start = vertical ? LayoutAttribute::Top : LayoutAttribute::Left;
        m_end = vertical ? LayoutAttribute::Bottom : LayoutAttribute::Right;
        m_size = vertical ? LayoutAttribute::Height : LayoutAttribute::Width;
    }

    bool peekConnectionEndsAtEdge() const {
        // Looks ahead without moving m_pos: whichever of '[' and '|' comes first decides, so
        // "-8-|" answers true and "-8-[b]|" false.
        qsizetype i = m_pos;
        while (i < m_text.size() && m_text[i] != u'[' && m_text[i] != u'|')
            ++i;
        return i < m_text.size() && m_text[i] == u'|';
    }

    // "-" alone: the standard gap; "-x-": a gap of x; nothing: views touch.
    std::optional<double> readConnection(bool toEdge) {
        if (!take(u'-'))
            return 0.0;
        // A bracket or edge right after the dash means that this dash was the whole connection;
        // otherwise a value and a closing dash must follow.
        if (peek() == u'[' || peek() == u'|')
            return toEdge ? kStandardEdgeGap : kStandardGap;
        const std::optional<double> value = readPredicate();
        if (!take(u'-'))
            fail(QStringLiteral("a gap must end with '-'"));
        return value;
    }

    std::optional<double> readPredicate() {
        // Takes "8", "(8)", "(=8)" and "(==8)" alike. The equals signs are accepted only inside
        // brackets.
        const bool bracketed = take(u'(');
        if (bracketed && take(u'='))
            take(u'=');
        const std::optional<double> value = readValue();
        if (bracketed && !take(u')'))
            fail(QStringLiteral("')' expected"));
        return value;
    }

    std::optional<double> readValue() {
        const qsizetype start = m_pos;
        if (peek().isDigit() || peek() == u'-' || peek() == u'.') {
            ++m_pos;
            while (peek().isDigit() || peek() == u'.')
                ++m_pos;
            bool number = false;
            const double value = m_text.mid(start, m_pos - start).toDouble(&number);
            if (!number)
                fail(QStringLiteral("not a number"));
            return value;
        }
        const QString name = readName();
        // Checked with contains because a metric may well be 0, which value() would also give for
        // an unknown name.
        if (!m_metrics.contains(name)) {
            fail(QStringLiteral("unknown metric \"%1\"").arg(name));
            return std::nullopt;
        }
        return m_metrics.value(name);
    }

    QString readName() {
        // May give an empty name when no letter, digit or underscore follows; the lookups in the
        // callers then report it as unknown.
        const qsizetype start = m_pos;
        while (peek().isLetterOrNumber() || peek() == u'_')
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // Also adds the view's size constraint if one is given. A missing ')' or ']' still returns the
    // view, so read checks ok() rather than the pointer.
    QWidget* readView() {
        if (!take(u'[')) {
            fail(QStringLiteral("'[' expected"));
            return nullptr;
        }
        const QString name = readName();
        QWidget* view = m_views.value(name);
        if (!view) {
            fail(QStringLiteral("unknown view \"%1\"").arg(name));
            return nullptr;
        }
        if (take(u'(')) {
            if (take(u'='))
                take(u'=');
            // "[a(==100)]" fixes the width of a at 100 in a horizontal format and its height in a
            // vertical one.
            const std::optional<double> size = readValue();
            if (!take(u')'))
                fail(QStringLiteral("')' expected"));
            if (size)
                m_constraints << LayoutConstraint::constraintWithItem(view, m_size, *size);
        }
        if (!take(u']'))
            fail(QStringLiteral("']' expected"));
        return view;
    }

    bool edgeOf(QWidget* view) {
        // Leaves the parent in m_edge for the add call that follows, so it must run before m_edge
        // is used. The opening edge uses the first view's parent, the closing edge the last
        // view's.
        m_edge = view->parentWidget();
        if (!m_edge)
            fail(QStringLiteral("a view at an edge needs a parent"));
        return m_edge;
    }

    void add(QWidget* item, LayoutAttribute attribute, QWidget* toItem, LayoutAttribute toAttribute,
             double constant) {
        m_constraints << LayoutConstraint::constraintWithItem(item, attribute, toItem, toAttribute,
                                                              1.0, constant);
    }

    const QString m_text;
    // Both tables are held by reference and must outlive the reader; constraintsWithVisualFormat
    // builds and reads it in one expression.
    const QHash<QString, double>& m_metrics;
    const QHash<QString, QWidget*>& m_views;
    qsizetype m_pos = 0;
    QString m_fault;
    LayoutAttribute m_start = LayoutAttribute::Left;
    LayoutAttribute m_end = LayoutAttribute::Right;
    LayoutAttribute m_size = LayoutAttribute::Width;
    QWidget* m_edge = nullptr;
    QList<LayoutConstraintPtr> m_constraints;
};

} // namespace

LayoutConstraintPtr LayoutConstraint::constraintWithItem(QWidget* item, LayoutAttribute attribute,
                                                         QWidget* toItem,
                                                         LayoutAttribute toAttribute,
                                                         double multiplier, double constant) {
    LayoutConstraintPtr constraint(new LayoutConstraint);
    constraint->m_first = item;
    constraint->m_firstAttribute = attribute;
    // Second item and second attribute stand or fall together: if either is missing, both are
    // cleared, so a constraint never holds half a second side.
    constraint->m_second = toAttribute == LayoutAttribute::NotAnAttribute ? nullptr : toItem;
    constraint->m_secondAttribute = toItem ? toAttribute : LayoutAttribute::NotAnAttribute;
    constraint->m_multiplier = multiplier;
    constraint->m_constant = constant;
    return constraint;
}

LayoutConstraintPtr LayoutConstraint::constraintWithItem(QWidget* item, LayoutAttribute attribute,
                                                         double constant) {
    // With no second side there is nothing to multiply, and the constant alone is the value, as
    // for a fixed width.
    return constraintWithItem(item, attribute, nullptr, LayoutAttribute::NotAnAttribute, 1.0,
                              constant);
}

QList<LayoutConstraintPtr>
LayoutConstraint::constraintsWithVisualFormat(const QString& format,
                                              const QHash<QString, double>& metrics,
                                              const QHash<QString, QWidget*>& views) {
    return VisualFormatReader(format, metrics, views).read();
}

void LayoutConstraint::setConstant(double constant) {
    // An unchanged value returns early and spares the layout another pass.
    if (m_constant == constant)
        return;
    m_constant = constant;
    // A constraint that has no layout just stores the new value.
    if (m_layout)
        m_layout->invalidate();
}
