#pragma once

// What a caller asks of the playback; every value outside 0-3 (negative ones too) toggles.
enum QVRPlayerAction : int {
    QVRPlayerActionStart = 0,
    QVRPlayerActionPause = 1,
    QVRPlayerActionStop = 2,
    QVRPlayerActionStartHidden = 3,
    QVRPlayerActionToggle = 4,
};
