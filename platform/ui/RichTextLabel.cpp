/*
 * Lays out attributed text with QTextLayout and draws it line by line. layOut does the work for
 * size queries, line counting and painting alike, and builds a new Frame on each call, so
 * measuring and drawing follow the same wrapping and eliding rules. Lines are placed from the left
 * at their own heights; horizontal alignment and vertical centring are added only when painting.
 */
#include "platform/ui/RichTextLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kUnbounded = 1e6;
const QChar kEllipsis(0x2026);

QList<QTextLayout::FormatRange> formatsOf(const AttributedString& text) {
    QList<QTextLayout::FormatRange> formats;
    for (const AttributedString::Run& run : text.runs()) {
        QTextCharFormat format;
        if (run.attributes.font)
            format.setFont(*run.attributes.font);
        if (run.attributes.foregroundColor)
            format.setForeground(*run.attributes.foregroundColor);
        // Must follow setFont, which writes the weight too and would undo this.
        if (run.attributes.bold)
            format.setFontWeight(*run.attributes.bold ? QFont::Bold : QFont::Normal);
        formats.append({run.location, run.length, format});
    }
    return formats;
}

std::unique_ptr<QTextLayout> layoutOf(const AttributedString& text, const QFont& font) {
    QString string = text.string();
    // QTextLayout breaks lines at the separator, not at a newline. One character replaces one, so
    // the run locations still fit.
    string.replace(u'\n', QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(string, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setFormats(formatsOf(text));
    return layout;
}

// Resolves the font in the same order as formatsOf: the run's font or the fallback, then its
// weight on top.
QFont fontAt(const AttributedString& text, int index, const QFont& fallback) {
    const AttributedString::Attributes attributes = text.attributesAtIndex(index);
    QFont font = attributes.font.value_or(fallback);
    if (attributes.bold)
        font.setBold(*attributes.bold);
    return font;
}

} // namespace

// The text laid out for one width: the body's lines, and the last line again with an ellipsis
// when the text goes on beyond the lines allowed.
struct RichTextLabel::Frame {
    // The layout pointer refers to the frame's body or cut, so a line is valid only as long as its
    // frame.
    struct Line {
        QTextLayout* layout;
        int index;
        qreal width;
        Qt::Alignment alignment;
    };
    std::unique_ptr<QTextLayout> body;
    // Stays null unless the last allowed line had to be elided.
    std::unique_ptr<QTextLayout> cut;
    std::vector<Line> lines;
    // The width is that of the widest line, not the width laid out for.
    QSizeF size{0, 0};
};

RichTextLabel::RichTextLabel(QWidget* parent)
    : TextView(0, parent) {}

RichTextLabel::~RichTextLabel() = default;

void RichTextLabel::setText(const QString& text, const Configuration& configuration) {
    AttributedString attributed;
    if (!text.isNull()) {
        // Written into the text as attributes, so the configuration receives them and can replace
        // them for parts of it.
        AttributedString::Attributes own;
        own.font = font();
        own.foregroundColor = textColor();
        attributed = AttributedString(text, own);
    }
    setAttributedText(configuration ? configuration(std::move(attributed)) : attributed);
}

void RichTextLabel::setAttributedText(const AttributedString& text) {
    m_text = text;
    setAccessibleName(text.string());
    textChanged();
}

std::unique_ptr<RichTextLabel::Frame> RichTextLabel::layOut(qreal width) const {
    auto frame = std::make_unique<Frame>();
    if (m_text.string().isEmpty())
        return frame;
    width = std::max<qreal>(width, 1);
    frame->body = layoutOf(m_text, font());
    QTextLayout& body = *frame->body;
    qreal y = 0;
    qreal widest = 0;
    body.beginLayout();
    for (QTextLine line = body.createLine(); line.isValid(); line = body.createLine()) {
        line.setLineWidth(width);
        const int start = line.textStart();
        // The paragraph style at a line's first character decides for the whole line; one that
        // starts in mid-line takes effect from the next line.
        const AttributedString::Attributes attributes = m_text.attributesAtIndex(start);
        const ParagraphStyle paragraph = attributes.paragraphStyle.value_or(ParagraphStyle());
        // Spacing goes between lines only: three lines of 16 with a spacing of 4 make 56. Negative
        // spacing counts as 0.
        if (!frame->lines.empty())
            y += std::max(0.0, paragraph.lineSpacing);
        line.setPosition(QPointF(0, y));
        const Qt::Alignment alignment = paragraph.alignment.value_or(textAlignment());
        // With two lines allowed, this is true once one line is stored; with 0 it is never true.
        const bool last = numberOfLines() > 0 && int(frame->lines.size()) == numberOfLines() - 1;
        const int end = start + line.textLength();
        if (last && end < m_text.length()) {
            // What does not fit any more goes behind an ellipsis on the last line.
            const QString rest = m_text.string().mid(start).replace(u'\n', u' ');
            const QString elided = QFontMetricsF(fontAt(m_text, start, font()))
                                       .elidedText(rest, Qt::ElideRight, width);
            // When the rest was shortened, the last character is the ellipsis elidedText added: of
            // the 8 in "Hello w…", 7 are taken from the text again, which keeps their own runs.
            // The ellipsis is then appended with the attributes of the line's start.
            AttributedString cut = m_text.substring(start, int(elided.size()) - 1);
            cut.append(AttributedString(QString(kEllipsis), m_text.attributesAtIndex(start)));
            frame->cut = layoutOf(cut, font());
            frame->cut->beginLayout();
            QTextLine cutLine = frame->cut->createLine();
            // Elided with one font but drawn with several, the cut text may come out wider than
            // measured; without a limit it still stays on one line.
            cutLine.setLineWidth(kUnbounded);
            cutLine.setPosition(QPointF(0, y));
            frame->cut->endLayout();
            frame->lines.push_back({frame->cut.get(), 0, cutLine.naturalTextWidth(), alignment});
            widest = std::max(widest, std::min(width, cutLine.naturalTextWidth()));
            y += cutLine.height();
            break;
        }
        frame->lines.push_back({&body, line.lineNumber(), line.naturalTextWidth(), alignment});
        widest = std::max(widest, line.naturalTextWidth());
        y += line.height();
        if (last)
            break;
    }
    body.endLayout();
    frame->size = QSizeF(widest, y);
    return frame;
}

int RichTextLabel::lineCount() const {
    return int(layOut(width())->lines.size());
}

QSize RichTextLabel::sizeThatFits(int width) const {
    // Without a width limit, lines break only at newlines.
    const QSizeF size = layOut(width > 0 ? width : kUnbounded)->size;
    // Rounding 80.3 down to 80 would make the widest line wrap again at the resulting size.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void RichTextLabel::sizeToFit() {
    resize(sizeThatFits(width()));
}

QSize RichTextLabel::sizeHint() const {
    return sizeThatFits(0);
}

QSize RichTextLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).height()};
}

int RichTextLabel::heightForWidth(int width) const {
    return sizeThatFits(width).height();
}

void RichTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackground(painter);
    const std::unique_ptr<Frame> frame = layOut(width());
    if (frame->lines.empty())
        return;
    painter.setPen(textColor());
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Text taller than the label gives a negative top and overflows equally above and below.
    const qreal top = (height() - frame->size.height()) / 2;
    for (const Frame::Line& line : frame->lines) {
        qreal left = 0;
        if (line.alignment & Qt::AlignHCenter)
            left = (width() - line.width) / 2;
        else if (line.alignment & Qt::AlignRight)
            left = width() - line.width;
        line.layout->lineAt(line.index).draw(&painter, QPointF(left, top));
    }
}
