/*
 * Remembers the picture's name rather than a finished picture, so that each change of name or size
 * can fetch it again at the row's current size.
 */
#include "screens/settings/QVRSettingsMenuCell.h"

#include "platform/ui/Images.h"
#include "platform/ui/View.h"

#include <QResizeEvent>

namespace {

// Where the text starts, clear of the selected row's accent edge.
constexpr int textInset = 24;

} // namespace

QVRSettingsMenuCell::QVRSettingsMenuCell(QWidget* parent)
    : Button(parent) {
    setContentHorizontalAlignment(Qt::AlignLeft);
    setContentEdgeInsets(QMargins(textInset, 0, 8, 0));
}

void QVRSettingsMenuCell::setBackgroundPatternNamed(const QString& imageName) {
    m_patternName = imageName;
    drawPattern();
}

void QVRSettingsMenuCell::resizeEvent(QResizeEvent* event) {
    Button::resizeEvent(event);
    drawPattern();
}

void QVRSettingsMenuCell::drawPattern() {
    // A cell that has not been laid out has an empty size; the name stays stored, and the resize
    // that follows draws it.
    if (m_patternName.isEmpty() || size().isEmpty()) {
        View::setBackgroundPattern(this, QPixmap());
        return;
    }
    View::setBackgroundPattern(this, Images::imageNamed(m_patternName, QSizeF(size())));
}
