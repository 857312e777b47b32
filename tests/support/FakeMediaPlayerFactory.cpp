/*
 * Routes MediaPlayerController creation to fakes through a lambda that captures this, hence the
 * reset in the destructor. A player is prepared before it is recorded, so last() called during
 * preparation still gives the previous one.
 */
#include "tests/support/FakeMediaPlayerFactory.h"

FakeMediaPlayerFactory::FakeMediaPlayerFactory() {
    MediaPlayerController::setFactory([this](const QUrl& url) {
        auto player = std::make_shared<FakeMediaPlayerController>(url);
        if (m_prepare)
            m_prepare(*player);
        m_created.push_back(player);
        return std::static_pointer_cast<MediaPlayerController>(player);
    });
}

FakeMediaPlayerFactory::~FakeMediaPlayerFactory() {
    MediaPlayerController::setFactory({});
}

std::shared_ptr<FakeMediaPlayerController> FakeMediaPlayerFactory::last() const {
    return m_created.empty() ? nullptr : m_created.back();
}
