#pragma once

#include "platform/ui/View.h"

#include <QPointer>
#include <QString>

class Label;

// A row of a TableView. The table reuses cells by their reuse identifier: it calls
// prepareForReuse before handing one out again, and sets the selected and highlighted states
// itself. A subclass adds its own views as children; the background view stays behind them and
// the selected background view (drawn while selected or highlighted) just above it.
class TableViewCell : public View {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    const QString& reuseIdentifier() const { return m_reuseIdentifier; }

    // A plain text label over the cell, made on first use.
    Label* textLabel();

    // The cell takes the views (null removes them) and stretches them over its bounds.
    QWidget* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget* view);
    QWidget* selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(QWidget* view);

    // With Default and no selected background view of its own, the cell is tinted in the
    // selection colour while selected or highlighted; None shows no look of its own.
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor& color);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    // While pressed, or the keyboard's current row.
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    virtual void prepareForReuse() {}

    // What assistive technology reads for the row: the texts of the cell's labels, in order.
    virtual QString accessibilityLabel() const;

protected:
    // Lays out the cell's own views over its bounds; called whenever its size changes.
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent* event) override;

private:
    // The table names the views its factories make.
    friend class TableView;

    void replaceView(QPointer<QWidget>& slot, QWidget* view);
    void updateSelectionLook();

    QString m_reuseIdentifier;
    QPointer<Label> m_textLabel;
    QPointer<QWidget> m_backgroundView;
    QPointer<QWidget> m_selectedBackgroundView;
    // Stands in for a selected background view when the cell has none.
    QPointer<View> m_defaultSelectionView;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_selectionColor{255, 255, 255, 40};
    bool m_selected = false;
    bool m_highlighted = false;
};
