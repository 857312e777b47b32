#pragma once

#include "tests/support/FakeMediaPlayerController.h"

#include <functional>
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
    // Runs on every double made from now on, before it is handed out.
    void setOnCreate(std::function<void(FakeMediaPlayerController&)> prepare) {
        m_prepare = std::move(prepare);
    }

private:
    std::vector<std::shared_ptr<FakeMediaPlayerController>> m_created;
    std::function<void(FakeMediaPlayerController&)> m_prepare;
};
