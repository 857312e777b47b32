#pragma once

#include "platform/ui/View.h"

#include <QColor>

// What a view of text keeps besides its text: the colour, the horizontal alignment and how many
// lines it may take (0: as many as it needs); the font is the widget's (setFont). A change that
// moves the text, a new font among them, lays it out anew.
class TextView : public View {
    Q_OBJECT
public:
    // Invalid: the palette's window text colour.
    void setTextColor(const QColor& color);
    QColor textColor() const;
    // Horizontal flags only.
    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_numberOfLines; }

protected:
    TextView(int numberOfLines, QWidget* parent);

    // The text or what it is drawn with has changed: its size and picture.
    void textChanged();
    void changeEvent(QEvent* event) override;

private:
    QColor m_textColor;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_numberOfLines;
};
