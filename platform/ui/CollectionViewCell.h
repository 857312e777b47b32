#pragma once

#include "platform/ui/View.h"

#include <QColor>
#include <QString>

// A cell of a collection view: made by the factory registered for its reuse identifier, handed
// out again for other items once it scrolls out of view. Selected and highlighted (while a
// finger is on it) are set by the collection view; a cell shows them through stateChanged() or
// a selected background. Its accessible name is what the keyboard focus announces.
class CollectionViewCell : public View {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget* parent = nullptr);

    // The identifier the cell was made for; a cell class may name its own.
    virtual QString reuseIdentifier() const { return m_reuseIdentifier; }

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    // Drawn behind the content while the cell is selected or highlighted; invalid: nothing.
    void setSelectedBackgroundColor(const QColor& color);
    QColor selectedBackgroundColor() const { return m_selectedBackgroundColor; }

    // Runs before the cell is handed out for another item.
    virtual void prepareForReuse() {}

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CollectionView;
    void setReuseIdentifier(const QString& identifier) { m_reuseIdentifier = identifier; }

    QString m_reuseIdentifier;
    bool m_selected = false;
    bool m_highlighted = false;
    QColor m_selectedBackgroundColor;
};
