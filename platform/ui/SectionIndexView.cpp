/*
 * Draws a centred column of equally tall titles and turns pointer heights back into title indices.
 * Drawing and hit testing both derive the layout afresh from the current height and title count,
 * so they agree after a resize or new titles. A press starts tracking, it and later moves go
 * through touch(), which emits a title when the index changes, and a release ends the tracking.
 */
#include "platform/ui/SectionIndexView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kMaximumEntryHeight = 16;
constexpr int kFontPixelSize = 11;
constexpr int kMinimumWidth = 22;
constexpr int kSidePadding = 6;

} // namespace

SectionIndexView::SectionIndexView(QWidget* parent)
    : View(parent) {
    setObjectName(QStringLiteral("sectionIndex"));
    QFont indexFont = font();
    indexFont.setPixelSize(kFontPixelSize);
    indexFont.setWeight(QFont::DemiBold);
    setFont(indexFont);
}

void SectionIndexView::setTitles(const QStringList& titles) {
    m_titles = titles;
    setAccessibleName(titles.join(QLatin1Char(' ')));
    // The size hint depends on the titles, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void SectionIndexView::setColor(const QColor& color) {
    m_color = color;
    update();
}

QColor SectionIndexView::color() const {
    return m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
}

void SectionIndexView::setTrackingBackgroundColor(const QColor& color) {
    m_trackingBackgroundColor = color;
    update();
}

double SectionIndexView::entryHeight() const {
    if (m_titles.isEmpty())
        return 0;
    // Entries shrink when the view is short: 26 titles get 8 each in a height of 208, but 16 in a
    // height of 520.
    return std::min(kMaximumEntryHeight, double(height()) / m_titles.size());
}

QRectF SectionIndexView::rectForTitleAtIndex(int index) const {
    if (index < 0 || index >= m_titles.size())
        return {};
    const double entry = entryHeight();
    // Half the spare height goes above the first title; with shrunken entries nothing is spare and
    // this is 0.
    const double top = (height() - entry * m_titles.size()) / 2;
    return {0, top + entry * index, double(width()), entry};
}

int SectionIndexView::indexAt(double y) const {
    if (m_titles.isEmpty())
        return -1;
    const double entry = entryHeight();
    // A view without height would make the division below divide by zero.
    if (entry <= 0)
        return 0;
    const double top = (height() - entry * m_titles.size()) / 2;
    // With 10 titles in a height of 200, entries are 16 and the top is 20: y 75 gives 3, y 5 gives
    // 0 and y 199 is clamped from 11 to 9.
    return std::clamp(int((y - top) / entry), 0, int(m_titles.size()) - 1);
}

QSize SectionIndexView::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& title : m_titles)
        widest = std::max(widest, metrics.horizontalAdvance(title));
    return {std::max(kMinimumWidth, widest + 2 * kSidePadding),
            int(kMaximumEntryHeight * m_titles.size())};
}

void SectionIndexView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor tracking = m_trackingBackgroundColor;
    if (m_tracking && tracking.isValid())
        painter.fillRect(rect(), tracking);
    else
        paintBackground(painter);
    painter.setPen(color());
    painter.setFont(font());
    for (int index = 0; index < m_titles.size(); ++index)
        painter.drawText(rectForTitleAtIndex(index), Qt::AlignCenter, m_titles[index]);
}

void SectionIndexView::touch(double y) {
    const int index = indexAt(y);
    if (index < 0 || index == m_lastIndex)
        return;
    m_lastIndex = index;
    // The copy keeps the title valid if a slot replaces the titles during the signal.
    const QString title = m_titles[index];
    emit titleTouched(index, title);
}

void SectionIndexView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_titles.isEmpty()) {
        View::mousePressEvent(event);
        return;
    }
    event->accept();
    m_tracking = true;
    // -1 matches no title, so the press reports its title even if the last gesture ended there.
    m_lastIndex = -1;
    update();
    touch(event->position().y());
}

void SectionIndexView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (m_tracking)
        touch(event->position().y());
}

void SectionIndexView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!m_tracking)
        return;
    m_tracking = false;
    m_lastIndex = -1;
    update();
}
