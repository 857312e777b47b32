#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class AnchorLayout;

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
};

class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

// firstItem.firstAttribute = secondItem.secondAttribute × multiplier + constant; without a second
// item, firstItem.firstAttribute = constant. The constant may change at any time: the layout the
// constraint is installed in lays out again. Screens keep constraints to swap sets in and out.
class LayoutConstraint {
public:
    static LayoutConstraintPtr constraintWithItem(QWidget* item, LayoutAttribute attribute,
                                                  QWidget* toItem, LayoutAttribute toAttribute,
                                                  double multiplier = 1.0, double constant = 0.0);
    // A width or height of its own.
    static LayoutConstraintPtr constraintWithItem(QWidget* item, LayoutAttribute attribute,
                                                  double constant);

    // The visual format: "H:|-(0)-[a]-[b(height)]-(0)-|", "V:[a(76)]-0-|", "H:[a]-0-[b(width)]".
    // Edges "|" are the first view's parent; a gap is a number, a metric, "(…)" of either, or a
    // lone "-" for the standard gap (8 between views, 20 to an edge); sizes go in "(…)" after a
    // name. A format it cannot read gives no constraints and a warning.
    static QList<LayoutConstraintPtr>
    constraintsWithVisualFormat(const QString& format, const QHash<QString, double>& metrics,
                                const QHash<QString, QWidget*>& views);

    QWidget* firstItem() const { return m_first; }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    QWidget* secondItem() const { return m_second; }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    void setConstant(double constant);

    // The layout it is installed in, if any.
    AnchorLayout* layout() const { return m_layout; }

private:
    LayoutConstraint() = default;

    QPointer<QWidget> m_first;
    LayoutAttribute m_firstAttribute = LayoutAttribute::NotAnAttribute;
    QPointer<QWidget> m_second;
    LayoutAttribute m_secondAttribute = LayoutAttribute::NotAnAttribute;
    double m_multiplier = 1.0;
    double m_constant = 0.0;
    QPointer<AnchorLayout> m_layout;

    friend class AnchorLayout;
};
