#pragma once

#include "platform/ui/LayoutConstraint.h"

#include <QLayout>
#include <QList>

// Places the direct children of its widget that its constraints name; other children keep the
// geometry they are given. Each child's frame comes from its constraints per axis (two of edge,
// centre and size; a missing size is the child's size hint, or its height for its width), in the
// widget's coordinates; a constraint that contradicts earlier ones is ignored. An axis of a child
// that no constraint can place keeps its geometry, and other widgets of the same window may be
// named as fixed references. Lays out again when a constraint is added, removed or changes its
// constant, and when the widget resizes.
class AnchorLayout : public QLayout {
    Q_OBJECT
public:
    explicit AnchorLayout(QWidget* widget);
    ~AnchorLayout() override;

    // The widget's anchor layout, made when it has none; null when it has a layout of another kind.
    static AnchorLayout* forView(QWidget* widget);

    void addConstraint(const LayoutConstraintPtr& constraint);
    void addConstraints(const QList<LayoutConstraintPtr>& constraints);
    void removeConstraint(const LayoutConstraintPtr& constraint);
    void removeConstraints(const QList<LayoutConstraintPtr>& constraints);
    const QList<LayoutConstraintPtr>& constraints() const { return m_constraints; }

    // Lays out now when something changed since the last pass.
    void layoutIfNeeded();

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    void manage(QWidget* widget);
    bool isManaged(const QWidget* widget) const;

    QList<LayoutConstraintPtr> m_constraints;
    QList<QLayoutItem*> m_items;
};
