#pragma once

#include "platform/media/PresentationStream.h"

#include <memory>
#include <vector>

// What the player found in the opened media. Empty until the player posts
// PresentationInfoReadyNotification; then it is filled once and keeps its streams.
class PresentationInfo {
public:
    PresentationInfo() = default;
    PresentationInfo(bool live, std::vector<std::shared_ptr<PresentationStream>> streams)
        : m_live(live)
        , m_streams(std::move(streams)) {}

    bool isLive() const { return m_live; }
    const std::vector<std::shared_ptr<PresentationStream>>& streams() const { return m_streams; }

    void assign(bool live, std::vector<std::shared_ptr<PresentationStream>> streams) {
        m_live = live;
        m_streams = std::move(streams);
    }

private:
    bool m_live = false;
    std::vector<std::shared_ptr<PresentationStream>> m_streams;
};
