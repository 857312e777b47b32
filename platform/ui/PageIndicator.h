#pragma once

#include "platform/ui/View.h"

#include <QColor>

// A row of dots, one per page, the current one marked; it only shows the position. It sizes
// itself whenever its page count, dots or frame change: pages × diameter + (pages − 1) ×
// spacing + 44 pixels wide (34 without pages), the larger of diameter + 4 and 44 high, keeping
// its top left; the dots stand centred in it.
class PageIndicator : public View {
    Q_OBJECT
public:
    explicit PageIndicator(QWidget* parent = nullptr);

    void setNumberOfPages(int pages);
    int numberOfPages() const { return m_pages; }
    // Held within the pages.
    void setCurrentPage(int page);
    int currentPage() const { return m_currentPage; }

    // The current page's dot, filled.
    void setCurrentPageIndicatorColor(const QColor& color);
    QColor currentPageIndicatorColor() const { return m_currentColor; }
    // The other dots: filled, or outlined when outlinesOtherDots.
    void setPageIndicatorColor(const QColor& color);
    QColor pageIndicatorColor() const { return m_otherColor; }
    void setOutlinesOtherDots(bool outlines);
    bool outlinesOtherDots() const { return m_outlinesOthers; }

    void setDotDiameter(qreal diameter);
    qreal dotDiameter() const { return m_diameter; }
    void setDotSpacing(qreal spacing);
    qreal dotSpacing() const { return m_spacing; }

    QSize sizeForNumberOfPages(int pages) const;
    // Where the page's dot is drawn.
    QRectF dotRect(int page) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sizeToFit();

    int m_pages = 0;
    int m_currentPage = 0;
    QColor m_currentColor{Qt::white};
    QColor m_otherColor{0x95, 0x95, 0x95};
    bool m_outlinesOthers = false;
    qreal m_diameter = 8;
    qreal m_spacing = 8;
};
