#pragma once

#include "platform/ui/TableViewReusableView.h"

#include <QPointer>
#include <QString>

// A row of a TableView. The table sets the selected and highlighted states itself. A subclass
// adds its own views as children; the background view stays behind them and the selected
// background view (shown while selected or highlighted) just above it.
class TableViewCell : public TableViewReusableView {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    // Taken by the cell (null removes it) and stretched over its bounds.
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

    // What assistive technology reads for the row: the texts of the cell's labels, in order.
    virtual QString accessibilityLabel() const;

protected:
    void layoutSubviews() override;
    void restack() override;

private:
    QPointer<QWidget> m_selectedBackgroundView;
    // Stands in for a selected background view when the cell has none.
    QPointer<View> m_defaultSelectionView;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_selectionColor{255, 255, 255, 40};
    bool m_selected = false;
    bool m_highlighted = false;
};
