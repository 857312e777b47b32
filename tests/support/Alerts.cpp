#include "tests/support/Alerts.h"

#include "platform/ui/AlertView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

namespace Alerts {

namespace {

QLabel* visibleLabel(const char* name) {
    QWidget* host = AlertView::hostWindow();
    if (!host)
        return nullptr;
    const QList<QLabel*> labels = host->findChildren<QLabel*>(QString::fromLatin1(name));
    // The newest alert is the topmost one.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return nullptr;
}

QString textOf(const char* name) {
    const QLabel* label = visibleLabel(name);
    return label ? label->text() : QString();
}

} // namespace

QString title() {
    return textOf("alertTitle");
}

QString message() {
    return textOf("alertMessage");
}

QAbstractButton* button() {
    QLabel* label = visibleLabel("alertMessage");
    if (!label)
        label = visibleLabel("alertTitle");
    QWidget* panel = label ? label->parentWidget() : nullptr;
    const auto buttons =
        panel ? panel->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
    return buttons.isEmpty() ? nullptr : buttons.first();
}

void dismissAll() {
    // Each tap takes one alert away; a bound keeps a button that takes nothing away from looping.
    for (int left = 16; left > 0; --left) {
        // A person taps an alert once it is drawn, after the work it queued when it came.
        QCoreApplication::processEvents();
        QAbstractButton* next = button();
        if (!next)
            return;
        next->click();
    }
}

} // namespace Alerts
