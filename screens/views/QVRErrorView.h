#pragma once

#include "platform/ui/View.h"

class Label;

// The status view of a screen whose loading failed: a title and a message, centred.
class QVRErrorView : public View {
    Q_OBJECT
public:
    explicit QVRErrorView(QWidget* parent = nullptr);

    Label* titleLabel() const { return m_titleLabel; }
    Label* textLabel() const { return m_textLabel; }

private:
    Label* m_titleLabel;
    Label* m_textLabel;
};
