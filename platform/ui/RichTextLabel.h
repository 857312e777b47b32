#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextView.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class QTextLayout;

// A label that draws attributed text: runs of their own font, colour or weight, lines wrapped
// at word boundaries with the paragraph style's spacing between them, in at most numberOfLines
// lines (0: as many as it needs), the last cut with an ellipsis; centred vertically like a
// label. Its own font (the widget's), colour and alignment apply where the text gives none.
class RichTextLabel : public TextView {
    Q_OBJECT
public:
    // Gets the text with the label's own attributes applied; what it returns is shown.
    using Configuration = std::function<AttributedString(AttributedString text)>;

    explicit RichTextLabel(QWidget* parent = nullptr);
    ~RichTextLabel() override;

    // The label's own attributes over the whole text (none for a null text), through the
    // configuration when one is given.
    void setText(const QString& text, const Configuration& configuration = {});
    QString text() const { return m_text.string(); }
    void setAttributedText(const AttributedString& text);
    const AttributedString& attributedText() const { return m_text; }

    // Colour, alignment and lines are the text view's; as many lines as needed unless set.

    // The lines drawn in the current width.
    int lineCount() const;
    // The size the text needs within the width (no limit when 0 or less).
    QSize sizeThatFits(int width) const;
    // Takes that size within the current width (any width when it has none), keeping its top
    // left.
    void sizeToFit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame;
    std::unique_ptr<Frame> layOut(qreal width) const;

    AttributedString m_text;
};
