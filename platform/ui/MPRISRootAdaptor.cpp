/*
 * Answers the desktop's questions about the application's name and its desktop entry with two
 * fixed strings.
 */
#include "platform/ui/MPRISRootAdaptor.h"

MPRISRootAdaptor::MPRISRootAdaptor(QObject* service)
    : QDBusAbstractAdaptor(service) {}

QString MPRISRootAdaptor::identity() const {
    return QStringLiteral("QVR");
}

QString MPRISRootAdaptor::desktopEntry() const {
    // resources/qvr.desktop, as installed.
    return QStringLiteral("qvr");
}
