# Runs in script mode: builds a small tree of test folders and checks which folders become
# programs and what each links.
include(${HELPERS})

file(REMOVE_RECURSE ${WORK})
function(make_file path text)
    file(WRITE ${WORK}/${path} "${text}")
endfunction()
make_file(screens/login/LoginTest.cpp "#include \"screens/login/QVRLoginView.h\"\n")
make_file(screens/views/cells/CellTest.cpp
    "#include \"platform/ui/Label.h\"\n#include \"tools/demo-service/DemoService.h\"\n")
make_file(core/model/ModelTest.cpp "#include \"core/model/QVRSeries.h\"\n")
make_file(core/Fixture.h "#include \"playback/QVRPlayerManager.h\"\n")
make_file(tools/demo-service/RoutesTest.cpp
    "#include \"core/account/QVRLoginManager.h\"\n#include \"tools/demo-service/Routes.h\"\n")
make_file(platform/media/PlaybackTest.cpp
    "// #include \"core/x.h\" is no include\n#include \"tools/demo-service/DemoService.h\"\n")
make_file(support/Helper.cpp "#include \"app/QVRAppDelegate.h\"\n")
make_file(support/nested/More.cpp "")

function(expect what actual expected)
    if(NOT "${actual}" STREQUAL "${expected}")
        message(SEND_ERROR "${what}: got '${actual}', expected '${expected}'")
    endif()
endfunction()

qvr_find_test_dirs(${WORK} dirs)
expect("folders" "${dirs}"
    "core/model;platform/media;screens/login;screens/views/cells;tools/demo-service")

set(expected_libs
    "core/model=qvr_core"
    "platform/media=qvr_platform,qvr_demo_service"
    "screens/login=qvr_screens"
    "screens/views/cells=qvr_screens,qvr_platform,qvr_demo_service"
    "tools/demo-service=qvr_demo_service,qvr_core")
foreach(entry IN LISTS expected_libs)
    string(REGEX REPLACE "[=,]" ";" pair "${entry}")
    list(GET pair 0 dir)
    list(SUBLIST pair 1 -1 want)
    file(GLOB sources ${WORK}/${dir}/*.cpp ${WORK}/${dir}/*.h)
    qvr_test_libraries(${dir} "${sources}" libs)
    expect("libraries of ${dir}" "${libs}" "${want}")
endforeach()
