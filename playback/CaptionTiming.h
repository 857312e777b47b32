#pragma once

// The timing parameters a paragraph carries; 0 means "not given", and counts in a unit whose rate
// is 0 count as nothing.
struct CaptionTiming {
    double frameRate = 0;    // ttp:frameRate times ttp:frameRateMultiplier
    double tickRate = 0;     // ttp:tickRate
    double subFrameRate = 0; // ttp:subFrameRate
};
