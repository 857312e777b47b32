/*
 * Creates players through one replaceable factory, falling back to StreamingMediaPlayerController
 * when none is set.
 */
#include "platform/media/MediaPlayerController.h"

#include "platform/media/StreamingMediaPlayerController.h"

namespace {

MediaPlayerController::Factory& factory() {
    // Built on first use, so it is ready even for a call made during static initialization.
    static MediaPlayerController::Factory current;
    return current;
}

std::shared_ptr<MediaPlayerController> make(const QUrl& url) {
    if (factory())
        return factory()(url);
    return std::make_shared<StreamingMediaPlayerController>(url);
}

} // namespace

MediaPlayerController::~MediaPlayerController() = default;

std::shared_ptr<MediaPlayerController> MediaPlayerController::init() {
    return make(QUrl());
}

std::shared_ptr<MediaPlayerController> MediaPlayerController::initWithContentURL(const QUrl& url) {
    return make(url);
}

// Affects only players made afterwards; existing ones stay as they are.
void MediaPlayerController::setFactory(Factory maker) {
    factory() = std::move(maker);
}
