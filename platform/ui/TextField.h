#pragma once

#include <QColor>
#include <QLineEdit>
#include <QList>

#include <functional>

// A one-line text field without a frame (screens put a picture behind it): placeholder text in a
// colour of its own, secure entry that shows no clear text from the first character, and the two
// hooks a form needs. Begin-editing runs when the field takes the focus for editing (a click,
// Tab, becomeFirstResponder; not a window coming back); answering false gives the focus back.
// Return runs the return hook, which then owns the key.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    using Hook = std::function<bool(TextField& field)>;

    explicit TextField(QWidget* parent = nullptr);

    void setPlaceholder(const QString& placeholder) { setPlaceholderText(placeholder); }
    QString placeholder() const { return placeholderText(); }
    void setPlaceholderColor(const QColor& color);
    QColor placeholderColor() const;
    void setTextColor(const QColor& color);
    QColor textColor() const;

    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return echoMode() == QLineEdit::Password; }

    void setShouldBeginEditing(Hook hook) { m_shouldBeginEditing = std::move(hook); }
    void setShouldReturn(Hook hook) { m_shouldReturn = std::move(hook); }

    // Takes the keyboard focus; false when the begin-editing hook refused it.
    bool becomeFirstResponder();
    void resignFirstResponder() { clearFocus(); }
    bool isFirstResponder() const { return hasFocus(); }

    // Tab moves through the widgets in this order (and Shift+Tab back).
    static void setFocusOrder(const QList<QWidget*>& widgets);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setPaletteColor(QPalette::ColorRole role, const QColor& color);

    Hook m_shouldBeginEditing;
    Hook m_shouldReturn;
    bool m_refused = false;
};
