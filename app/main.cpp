#include "app/QVRAppDelegate.h"
#include "platform/foundation/Application.h"

int main(int argc, char* argv[]) {
    qRegisterMetaType<QVRAppDelegate*>();
    return Application::main(argc, argv, QString(), QVRAppDelegate::staticMetaObject.className());
}
