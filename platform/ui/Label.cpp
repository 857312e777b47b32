/*
 * Breaks a text into lines with QTextLayout and draws them one below the other. linesForWidth does
 * the breaking for sizeThatFits, displayedLines and painting alike, so for the same width the
 * measured and the drawn lines agree. The size hints build on sizeThatFits.
 */
#include "platform/ui/Label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Stands for no limit: so wide that in practice only the text's own line breaks split it.
constexpr qreal kUnbounded = 1e6;

} // namespace

Label::Label(QWidget* parent)
    : Label(QString(), parent) {}

Label::Label(const QString& text, QWidget* parent)
    : TextView(1, parent)
    , m_text(text) {
    setAccessibleName(text);
}

void Label::setText(const QString& text) {
    // A null and an empty QString compare equal, so nullness is compared too and a change between
    // them still goes through.
    if (text == m_text && text.isNull() == m_text.isNull())
        return;
    m_text = text;
    setAccessibleName(text);
    textChanged();
}

void Label::setShadowColor(const QColor& color) {
    m_shadowColor = color;
    update();
}

void Label::setShadowOffset(const QPointF& offset) {
    m_shadowOffset = offset;
    update();
}

QStringList Label::linesForWidth(qreal width) const {
    if (m_text.isEmpty())
        return {};
    QString text = m_text;
    // QTextLayout breaks at the line separator, not at a newline. One character replaces one, so
    // positions in the text stay the same.
    text.replace(u'\n', QChar::LineSeparator);
    QTextOption option;
    // A single word wider than the label is broken inside rather than running out of it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font());
    layout.setTextOption(option);
    const QFontMetricsF metrics(font());
    width = std::max<qreal>(width, 1);

    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a limit of 2 this is true once one line is stored; a limit of 0 never makes a line
        // the last.
        const bool last = numberOfLines() > 0 && lines.size() == numberOfLines() - 1;
        const int end = line.textStart() + line.textLength();
        if (last && end < text.size()) {
            // What does not fit any more goes behind an ellipsis on the last line.
            QString rest = text.mid(line.textStart());
            // The rest becomes one drawn line, so its breaks turn into spaces: "a", "b" and "c" on
            // separate lines with a limit of 2 leave "b c" here.
            rest.replace(QChar::LineSeparator, u' ');
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Trimming takes off the space at which the line was wrapped, which would otherwise shift
        // centred and right-aligned text.
        lines
            << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize Label::sizeThatFits(int width) const {
    const QStringList lines = linesForWidth(width > 0 ? width : kUnbounded);
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // An empty text still takes the height of one line. Sizes are rounded up: 3 lines of 14.4 need
    // 43.2, so 44.
    const qreal height = lines.isEmpty() ? metrics.height() : lines.size() * metrics.lineSpacing();
    return {int(std::ceil(widest)), int(std::ceil(height))};
}

QStringList Label::displayedLines() const {
    return linesForWidth(width());
}

QSize Label::sizeHint() const {
    return sizeThatFits(0);
}

QSize Label::minimumSizeHint() const {
    // A width of 0 lets a layout squeeze the label, whose text is then wrapped or cut.
    return {0, QFontMetrics(font()).height()};
}

bool Label::hasHeightForWidth() const {
    // A single line has the same height at any width, so the layout need not ask for it.
    return numberOfLines() != 1;
}

int Label::heightForWidth(int width) const {
    return sizeThatFits(width).height();
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackground(painter);
    const QStringList lines = displayedLines();
    if (lines.isEmpty())
        return;
    painter.setFont(font());
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF metrics(font());
    const qreal lineHeight = metrics.lineSpacing();
    // Centres the block: 2 lines of 15 in a height of 50 start at 10. When the text is taller than
    // the label, y is negative and the overflow is shared by top and bottom.
    qreal y = (height() - lines.size() * lineHeight) / 2;
    const Qt::Alignment flags = (textAlignment() ? textAlignment() : Qt::AlignLeft) | Qt::AlignTop;
    for (const QString& line : lines) {
        const QRectF box(0, y, width(), lineHeight);
        // The shadow goes first so that the text covers it.
        if (m_shadowColor.isValid()) {
            painter.setPen(m_shadowColor);
            painter.drawText(box.translated(m_shadowOffset), int(flags), line);
        }
        painter.setPen(textColor());
        painter.drawText(box, int(flags), line);
        y += lineHeight;
    }
}
