qvr_add_fuzzer(captions
    SOURCES fuzz/captions_fuzzer.cpp playback/CaptionList.cpp playback/CaptionEntry.cpp
            playback/CaptionIndex.cpp playback/TimeExpression.cpp)
