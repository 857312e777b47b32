/*
 * Keeps a frameless line edit's colours in its palette and lets optional hooks decide about focus
 * and the Return key. When the window is active, setFocus delivers focusInEvent before it returns,
 * so a refusal there reaches becomeFirstResponder through m_refused. While the field has focus, a
 * line is painted over its lower edge.
 */
#include "platform/ui/TextField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

TextField::TextField(QWidget* parent)
    : QLineEdit(parent) {
    setFrame(false);
    // QLineEdit fills its area with the base colour, which would hide whatever lies behind the
    // field.
    setPaletteColor(QPalette::Base, Qt::transparent);
}

void TextField::setPlaceholderColor(const QColor& color) {
    setPaletteColor(QPalette::PlaceholderText, color);
}

QColor TextField::placeholderColor() const {
    return palette().color(QPalette::PlaceholderText);
}

void TextField::setTextColor(const QColor& color) {
    setPaletteColor(QPalette::Text, color);
}

QColor TextField::textColor() const {
    return palette().color(QPalette::Text);
}

void TextField::setPaletteColor(QPalette::ColorRole role, const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(role, color);
    setPalette(palette);
}

void TextField::setSecureTextEntry(bool secure) {
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

bool TextField::becomeFirstResponder() {
    if (hasFocus())
        return true;
    // Reset first, or an earlier refusal would be reported again.
    m_refused = false;
    setFocus(Qt::OtherFocusReason);
    return !m_refused;
}

void TextField::setFocusOrder(const QList<QWidget*>& widgets) {
    // Links neighbours in pairs: [a, b, c] gives a to b, then b to c. An empty or single-entry
    // list does nothing.
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void TextField::focusInEvent(QFocusEvent* event) {
    // Coming back from another window or a closed popup continues an edit, so the hook is not
    // asked again.
    const bool returning =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (!returning && m_shouldBeginEditing && !m_shouldBeginEditing(*this)) {
        m_refused = true;
        clearFocus();
        return;
    }
    QLineEdit::focusInEvent(event);
}

void TextField::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && m_shouldReturn) {
        event->accept();
        // The hook's result is ignored, and QLineEdit never sees the key, so returnPressed is not
        // emitted while a hook is set.
        m_shouldReturn(*this);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus())
        return;
    // No frame of its own: a line in the highlight colour tells which field takes the keys.
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 2, width(), 2), palette().color(QPalette::Highlight));
}
