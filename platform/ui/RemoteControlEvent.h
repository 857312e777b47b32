#pragma once

// Event kinds and the subtypes of remote-control events (headset buttons, media keys, the
// desktop's media controls).
enum UIEventType : int {
    UIEventTypeTouches = 0,
    UIEventTypeMotion = 1,
    UIEventTypeRemoteControl = 2,
};

enum UIEventSubtype : int {
    UIEventSubtypeNone = 0,
    UIEventSubtypeRemoteControlPlay = 100,
    UIEventSubtypeRemoteControlPause = 101,
    UIEventSubtypeRemoteControlStop = 102,
    UIEventSubtypeRemoteControlTogglePlayPause = 103,
    UIEventSubtypeRemoteControlNextTrack = 104,
    UIEventSubtypeRemoteControlPreviousTrack = 105,
};

struct RemoteControlEvent {
    int type = UIEventTypeRemoteControl;
    int subtype = UIEventSubtypeNone;
};
