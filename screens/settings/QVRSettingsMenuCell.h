#pragma once

#include "platform/ui/Button.h"

// A row of the settings menu ("SettingsCell"): its text on the left, tapped like a button and
// reached with the keyboard. The menu gives it its selected and deselected looks.
class QVRSettingsMenuCell : public Button {
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("SettingsCell");

    explicit QVRSettingsMenuCell(QWidget* parent = nullptr);

    void setText(const QString& text) { setTitle(text); }
    QString text() const { return title(); }
    void setTextColor(const QColor& color) { setTitleColor(color); }
    QColor textColor() const { return titleColor(); }

    // The background: a picture drawn at the cell's size (also after a resize), or none.
    void setBackgroundPatternNamed(const QString& imageName);
    const QString& backgroundPatternName() const { return m_patternName; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawPattern();

    QString m_patternName;
};
