#pragma once

#include "platform/foundation/BuildSettings.h"
#include "tools/demo-service/DemoService.h"

#include "tests/support/DemoMedia.h"
#include "tests/support/TestSettings.h"

#include <memory>

// The demo service in this process, serving the demo media, with the build's ad manifest URL
// pointing at its ad clip (TestSettings::defaults() brings the settings back). Null when it
// cannot listen. Files that use it include tools/demo-service/DemoService.h themselves, which
// links the service.
inline std::unique_ptr<DemoService> startDemoSession(double adSignalInterval = 180) {
    DemoService::Options options;
    options.mediaDir = DemoMedia::directory();
    options.adSignalInterval = adSignalInterval;
    auto service = std::make_unique<DemoService>(TestSettings::defaults(), options);
    if (!service->listen())
        return nullptr;
    BuildSettings settings = TestSettings::defaults();
    settings.adManifestURL = service->baseURL() + "/media/ad/manifest.mpd";
    BuildSettings::setCurrent(settings);
    return service;
}
