/*
 * Turns taps and keys on a help section's header into open and close calls to a delegate. Both
 * routes end in toggleSectionWithUserAction, which flips the arrow button's selected state and
 * picks the call from the new state. That selected state is the header's only record of being
 * open, so whoever reuses a header must set it along with the section number.
 */
#include "screens/help/QVRHelpHeaderView.h"

#include "core/ui/UIFontQVR.h"
#include "screens/help/SectionHeaderViewDelegate.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {
constexpr int titleLeft = 20;
constexpr int arrowSize = 32;
constexpr int arrowRight = 24;
} // namespace

QVRHelpHeaderView::QVRHelpHeaderView(const QString& identifier, QWidget* parent)
    : TableViewHeaderFooterView(identifier, parent) {
    setFocusPolicy(Qt::StrongFocus);
    auto* title = new Label(this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue"), 15));
    title->setTextColor(Qt::white);
    title->setNumberOfLines(0);
    m_titleLabel = title;

    auto* button = new Button(this);
    button->setObjectName(QStringLiteral("disclosureButton"));
    // The whole header toggles; the arrow only shows the state.
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps the arrow out of the Tab order, so each header is a single stop.
    button->setFocusPolicy(Qt::NoFocus);
    m_disclosureButton = button;

    // A question reached by Tab must show that Space opens it; a tap needs no ring.
    m_focusRing = new FocusRing(this);

    connect(this, &TableViewHeaderFooterView::tapped, this, &QVRHelpHeaderView::toggleSection);
}

// The plain delegate pointer can't tell when its object is gone; the context can. Pass an object
// that lives no longer than the delegate, as a null context also stops the calls.
void QVRHelpHeaderView::setDelegate(SectionHeaderViewDelegate* delegate, const QObject* context) {
    m_delegate = delegate;
    m_delegateContext = context;
}

void QVRHelpHeaderView::toggleSection() {
    toggleSectionWithUserAction(true);
}

void QVRHelpHeaderView::toggleSectionWithUserAction(bool userAction) {
    // Section 0 is also the initial value, so a header that has not been given its section doesn't
    // react.
    if (m_section == 0)
        return;
    // Flipped before the delegate is told: the new state decides which call follows.
    m_disclosureButton->setSelected(!m_disclosureButton->isSelected());
    if (!userAction || !m_delegate || !m_delegateContext)
        return;
    if (m_disclosureButton->isSelected())
        m_delegate->sectionHeaderViewSectionOpened(*this, m_section);
    else
        m_delegate->sectionHeaderViewSectionClosed(*this, m_section);
}

void QVRHelpHeaderView::layoutSubviews() {
    TableViewHeaderFooterView::layoutSubviews();
    if (!m_titleLabel || !m_disclosureButton)
        return;
    // At width 400 the title runs from 20 for 316, to 336, and the arrow starts at 400 - 24 - 32 =
    // 344, which leaves 8 between them.
    m_titleLabel->setGeometry(titleLeft, 0, qMax(0, width() - titleInsets), height());
    m_disclosureButton->setGeometry(width() - arrowRight - arrowSize, (height() - arrowSize) / 2,
                                    arrowSize, arrowSize);
    if (m_focusRing)
        m_focusRing->setGeometry(rect());
}

void QVRHelpHeaderView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Returning without the base class keeps the key from being handled a second time.
        toggleSection();
        return;
    default:
        TableViewHeaderFooterView::keyPressEvent(event);
    }
}

void QVRHelpHeaderView::focusInEvent(QFocusEvent* event) {
    TableViewHeaderFooterView::focusInEvent(event);
    if (!m_focusRing || event->reason() == Qt::MouseFocusReason)
        return;
    // Raised so that the title and the arrow don't cover the ring.
    m_focusRing->setGeometry(rect());
    m_focusRing->show();
    m_focusRing->raise();
}

void QVRHelpHeaderView::focusOutEvent(QFocusEvent* event) {
    TableViewHeaderFooterView::focusOutEvent(event);
    if (m_focusRing)
        m_focusRing->hide();
}
