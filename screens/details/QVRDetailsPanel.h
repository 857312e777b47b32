#pragma once

#include "platform/ui/RichTextLabel.h"
#include "platform/ui/View.h"

class Label;

// What the two detail panels share: a title in the large title face, a rich description with
// the panels' line spacing, and a size that follows their content.
class QVRDetailsPanel : public View {
    Q_OBJECT
public:
    static constexpr double descriptionLineSpacing = 3.0;

    explicit QVRDetailsPanel(QWidget* parent = nullptr);

    Label* titleLabel() const { return m_titleLabel; }

    // The line spacing over the whole text; a text without a string stays as it is.
    static AttributedString descriptionStyle(AttributedString text);
    // Sets the description and sizes its label and the panel to fit.
    void setDescription(const QString& text);
    virtual RichTextLabel* description() const = 0;

    // The panel's width stays; its height follows the lowest subview.
    void sizeToFit();

protected:
    static Label* makeLabel(QWidget* parent, const char* name, const QFont& font,
                            const QColor& color);
    RichTextLabel* makeDescription(const char* name);
    void resizeEvent(QResizeEvent* event) override;
    // Places the subviews for the current width.
    virtual void layoutContent() = 0;

    static constexpr int inset = 24;

private:
    Label* m_titleLabel;
};
