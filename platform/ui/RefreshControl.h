#pragma once

#include "platform/ui/View.h"

class ActivityIndicator;

// Pull to refresh for a TableView (TableView::setRefreshControl): a spinner above the first row
// that fades in as the user pulls the table down. A pull to triggerDistance while the user still
// drags begins refreshing and emits valueChanged; the table then rests below the control until
// endRefreshing. beginRefreshing from code emits nothing.
class RefreshControl : public View {
    Q_OBJECT
public:
    static constexpr int controlHeight = 60;
    static constexpr double triggerDistance = 80;

    explicit RefreshControl(QWidget* parent = nullptr);

    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return m_refreshing; }

    // Invalid: the palette's window text colour.
    void setTintColor(const QColor& color);
    QColor tintColor() const;

    // For the table: how far its content is pulled down past the top, and whether the user is
    // still dragging. A pull that goes back to nothing arms the control for the next one.
    void setPullDistance(double distance, bool dragging);
    double pullDistance() const { return m_pullDistance; }

signals:
    // The user pulled to refresh.
    void valueChanged();
    // Refreshing began or ended, by a pull or by code.
    void refreshingChanged(bool refreshing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setRefreshing(bool refreshing);
    void updateSpinner();

    ActivityIndicator* m_spinner;
    bool m_refreshing = false;
    bool m_armed = true;
    double m_pullDistance = 0;
};
