/*
 * Builds two centred labels, a title and a wrapping message, and hands their placing to a vertical
 * box layout. It sets no texts: the owner writes them through the label accessors.
 */
#include "screens/views/QVRErrorView.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/Label.h"

#include <QVBoxLayout>

QVRErrorView::QVRErrorView(QWidget* parent)
    : View(parent)
    , m_titleLabel(new Label(this))
    , m_textLabel(new Label(this)) {
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(UIFontQVR::fontWithName(QStringLiteral("MyriadPro-Semibold"), 24));
    m_titleLabel->setTextColor(UIColorQVR::tabBarSelectedTextColor());
    m_titleLabel->setTextAlignment(Qt::AlignHCenter);

    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setFont(UIFontQVR::systemFontOfSize(16));
    m_textLabel->setTextColor(UIColorQVR::contentSliderTitleTextColor());
    m_textLabel->setTextAlignment(Qt::AlignHCenter);
    // Zero means no limit on the lines, as in UIKit, so a long message can wrap as far as it
    // needs.
    m_textLabel->setNumberOfLines(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(12);
    // This stretch and the one at the end share the spare height equally; with only one of them
    // the labels would be pushed to an edge.
    layout->addStretch(1);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_textLabel);
    layout->addStretch(1);
}
