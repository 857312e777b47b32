# The MPEG-DASH manifest reader, the decoder's copy without text streams and the text fragments'
# box walk.
qvr_add_fuzzer(manifest
    SOURCES fuzz/manifest_fuzzer.cpp
            platform/media/DashManifest.cpp
            platform/media/StreamRepresentation.cpp
            platform/media/TextFragment.cpp
            platform/media/MediaPlayerErrors.cpp
            platform/foundation/Error.cpp)
