/*
 * Grabs a window's pixels from the screen and counts their colours once, at construction, so later
 * questions only compare two stored numbers. A null image skips the count and keeps the defaults
 * of 0 colours and a share of 1, which fail both limits and so count as blank.
 */
#include "tests/app/road/ScreenPicture.h"

#include "tests/support/Screenshot.h"

#include <QHash>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int kMinimumColours = 16;
constexpr double kLargestShare = 0.98;
} // namespace

ScreenPicture ScreenPicture::ofWindow(QWidget& window) {
    // Painted out to the server first, so the picture is what a person sees now.
    window.repaint();
    QScreen* screen = window.screen();
    return ScreenPicture(screen ? screen->grabWindow(window.winId()).toImage() : QImage());
}

ScreenPicture::ScreenPicture(QImage image)
    : m_image(std::move(image)) {
    if (m_image.isNull())
        return;
    const QImage rgb = m_image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x]];
    }
    m_distinct = int(counts.size());
    // A non-null image has at least one pixel, so the table has an entry and the iterator can be
    // dereferenced.
    const qint64 largest = *std::max_element(counts.cbegin(), counts.cend());
    m_largestShare = double(largest) / double(qint64(rgb.width()) * rgb.height());
}

QString ScreenPicture::save(const QString& name) const {
    return Screenshot::save(m_image, name);
}

bool ScreenPicture::showsSomething() const {
    // In a picture of 100 by 100, 9,900 pixels of one colour make a share of 0.99, which fails
    // however many other colours there are.
    return m_distinct >= kMinimumColours && m_largestShare <= kLargestShare;
}

QString ScreenPicture::describe() const {
    if (m_image.isNull())
        return QStringLiteral("no picture");
    return QStringLiteral("%1x%2, %3 colours, the commonest on %4 %")
        .arg(m_image.width())
        .arg(m_image.height())
        .arg(m_distinct)
        .arg(m_largestShare * 100, 0, 'f', 1);
}
