#pragma once

#include "platform/ui/View.h"

#include <QPointF>
#include <QString>
#include <QStringList>

// Text of one font and colour: aligned left, centred or right (always centred vertically), in at
// most numberOfLines lines (0: as many as it needs) wrapped at word boundaries, the last line cut
// with an ellipsis; optionally a shadow drawn at an offset beneath it.
class Label : public View {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }

    // Invalid: the palette's window text colour.
    void setTextColor(const QColor& color);
    QColor textColor() const;
    // The font is the widget's font (setFont).

    // Horizontal flags only; the text is centred vertically like a label's.
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const { return m_alignment; }

    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_numberOfLines; }

    // Invalid: no shadow.
    void setShadowColor(const QColor& color);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowOffset(const QPointF& offset);
    QPointF shadowOffset() const { return m_shadowOffset; }

    // The size the text needs within the given width (no limit when 0 or less).
    QSize sizeThatFits(int width) const;
    // The lines as drawn in the current width.
    QStringList displayedLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesForWidth(qreal width) const;
    void textChanged();

    QString m_text;
    QColor m_textColor;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_numberOfLines = 1;
    QColor m_shadowColor;
    QPointF m_shadowOffset{0, -1};
};
