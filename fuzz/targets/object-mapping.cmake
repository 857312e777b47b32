# Catalogue responses read straight into records.
qvr_add_fuzzer(object-mapping SOURCES
    fuzz/object-mapping.cpp
    platform/net/OnDemandDocument.cpp
    platform/net/JSONScalar.cpp
    platform/net/ObjectMapping.cpp
    platform/net/AttributeMapping.cpp
    platform/net/ValueTransformer.cpp
    platform/net/JSONSerialization.cpp
    platform/foundation/Error.cpp
    LIBS simdjson::simdjson)
# simdjson's own checks of how its On-Demand values are walked (order, depth) stop the fuzzer too.
target_compile_definitions(object-mapping PRIVATE SIMDJSON_DEVELOPMENT_CHECKS=1)
