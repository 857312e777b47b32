# Moc runs again only for the files it read last time; when a glob brings new files, drop its
# timestamp so the next build runs it.
function(qvr_rerun_moc_on_new_files target sources)
    set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}-sources.txt)
    string(JOIN "\n" content ${sources})
    set(previous "")
    if(EXISTS ${listing})
        file(READ ${listing} previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE ${listing} "${content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# Every .cpp under the given folders belongs to the library; new files need no edit here.
function(qvr_add_layer_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
    if(NOT cpp_sources)
        # A layer without code yet still passes its dependencies on.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_LIBS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    qvr_rerun_moc_on_new_files(${name} "${sources}")
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# One test program per folder of tests; each gtest case is its own CTest test.
function(qvr_add_test_dir dir)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" target "test_${dir}")
    add_executable(${target} ${sources})
    qvr_rerun_moc_on_new_files(${target} "${sources}")
    target_link_libraries(${target} PRIVATE qvr_test_support ${ARG_LIBS})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
