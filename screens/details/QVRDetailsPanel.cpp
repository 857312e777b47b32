/*
 * Builds the parts a details panel shares and keeps its height in step with its content. A new
 * description or a new width runs layoutContent, which the concrete panel supplies. setDescription
 * then fits the height itself, while after a resize the owner has to call sizeToFit.
 */
#include "screens/details/QVRDetailsPanel.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/ExclusiveTouch.h"
#include "platform/ui/Label.h"

#include <QResizeEvent>

QVRDetailsPanel::QVRDetailsPanel(QWidget* parent)
    : View(parent)
    , m_titleLabel(makeLabel(this, "titleLabel", UIFontQVR::titleFontLarge(),
                             UIColorQVR::tabBarSelectedTextColor())) {
    m_titleLabel->setNumberOfLines(2);
}

AttributedString QVRDetailsPanel::descriptionStyle(AttributedString text) {
    if (!text.hasString())
        return text;
    AttributedString::Attributes spacing;
    spacing.paragraphStyle = ParagraphStyle{descriptionLineSpacing, std::nullopt};
    text.addAttributes(spacing, 0, text.length());
    return text;
}

void QVRDetailsPanel::setDescription(const QString& text) {
    RichTextLabel* label = description();
    label->setText(text, &QVRDetailsPanel::descriptionStyle);
    // Has to come before sizeToFit, which reads the height off the positions set here.
    layoutContent();
    sizeToFit();
}

void QVRDetailsPanel::sizeToFit() {
    int bottom = 0;
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden is false for a shown child of a panel not yet on screen, where isVisible would
        // be false too. A child at y 10 with height 20 has bottom() 29, so bottom becomes 30 and
        // the panel 54 high.
        if (!child->isHidden())
            bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    resize(width(), bottom + inset);
}

Label* QVRDetailsPanel::makeLabel(QWidget* parent, const char* name, const QFont& font,
                                  const QColor& color) {
    auto* label = new Label(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

RichTextLabel* QVRDetailsPanel::makeDescription(const char* name) {
    auto* label = new RichTextLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(UIFontQVR::systemFontOfSize(15));
    label->setTextColor(UIColorQVR::contentSliderTitleTextColor());
    label->setNumberOfLines(0);
    return label;
}

void QVRDetailsPanel::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // A press on one of the panel's parts keeps every other view of the window from the touch.
    ExclusiveTouch::setExclusiveTouchForSubviews(this);
    // sizeToFit changes only the height, so it starts no further layout here.
    if (event->oldSize().width() != event->size().width())
        layoutContent();
}
