#pragma once

#include "tests/support/FakeMediaPlayerController.h"

#include <memory>
#include <vector>

// While it lives, MediaPlayerController::init and initWithContentURL make fakes; it keeps every
// one it made, in order.
class FakeMediaPlayerFactory {
public:
    FakeMediaPlayerFactory();
    ~FakeMediaPlayerFactory();
    FakeMediaPlayerFactory(const FakeMediaPlayerFactory&) = delete;
    FakeMediaPlayerFactory& operator=(const FakeMediaPlayerFactory&) = delete;

    const std::vector<std::shared_ptr<FakeMediaPlayerController>>& created() const {
        return m_created;
    }
    // The latest one, or null.
    std::shared_ptr<FakeMediaPlayerController> last() const;

private:
    std::vector<std::shared_ptr<FakeMediaPlayerController>> m_created;
};
