#pragma once

#include "platform/foundation/UserDefaults.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "tools/demo-service/DemoService.h"

#include "tests/support/TestSettings.h"

#include <memory>

// The demo service in this process with the demo accounts, installed as the settings' service
// host, for tests of the application's shell. The terms count as accepted on an earlier start,
// so the shell opens with the splash. Null when the service cannot listen.
inline std::unique_ptr<DemoService> startDemoShellService() {
    DemoService::Options options;
    options.usersFile = QStringLiteral(QVR_SOURCE_DIR "/config/demo-users.json");
    auto service = std::make_unique<DemoService>(TestSettings::defaults(), options);
    if (!service->listen())
        return nullptr;
    TestSettings::useServiceHost(service->baseURL());
    UserDefaults::standardUserDefaults().setObject(
        true, QVRTermsConditionsViewController::acceptedTermsKey);
    return service;
}
