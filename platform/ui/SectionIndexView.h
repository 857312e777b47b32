#pragma once

#include "platform/ui/View.h"

#include <QStringList>

// The column of section index titles down a TableView's right edge. Pressing a title, or dragging
// along the column, reports each title the pointer comes to (above the first or below the last:
// that one); while touched the column has its tracking background.
class SectionIndexView : public View {
    Q_OBJECT
public:
    explicit SectionIndexView(QWidget* parent = nullptr);

    void setTitles(const QStringList& titles);
    const QStringList& titles() const { return m_titles; }

    // Invalid: the palette's window text colour.
    void setColor(const QColor& color);
    QColor color() const;
    // Invalid: the background colour.
    void setTrackingBackgroundColor(const QColor& color);
    QColor trackingBackgroundColor() const { return m_trackingBackgroundColor; }
    bool isTracking() const { return m_tracking; }

    // The title at a height in the view (clamped to the first and last), or -1 without titles.
    int indexAt(double y) const;
    // Where a title is drawn.
    QRectF rectForTitleAtIndex(int index) const;

    QSize sizeHint() const override;

signals:
    void titleTouched(int index, const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double entryHeight() const;
    void touch(double y);

    QStringList m_titles;
    QColor m_color;
    QColor m_trackingBackgroundColor;
    bool m_tracking = false;
    int m_lastIndex = -1;
};
