#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <QPointer>

class SectionHeaderViewDelegate;

// The header of a help section: the question and a disclosure arrow. A tap anywhere on it (the
// arrow included), or Space and Return while it has focus, toggles the section.
class QVRHelpHeaderView : public TableViewHeaderFooterView {
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("HelpHeaderViewIdentifier");
    // The room the question leaves for the arrow and the insets.
    static constexpr int titleInsets = 84;

    explicit QVRHelpHeaderView(const QString& identifier = reuseIdentifier,
                               QWidget* parent = nullptr);

    Label* titleLabel() const { return m_titleLabel; }
    Button* disclosureButton() const { return m_disclosureButton; }

    // Held weakly: the context ends with the delegate.
    void setDelegate(SectionHeaderViewDelegate* delegate, const QObject* context);
    int section() const { return m_section; }
    void setSection(int section) { m_section = section; }

    void toggleSection();
    // Nothing for section 0. Flips the arrow; with userAction also tells the delegate.
    void toggleSectionWithUserAction(bool userAction);

protected:
    void layoutSubviews() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<Label> m_titleLabel;
    QPointer<Button> m_disclosureButton;
    QPointer<FocusRing> m_focusRing;
    SectionHeaderViewDelegate* m_delegate = nullptr;
    QPointer<const QObject> m_delegateContext;
    int m_section = 0;
};
