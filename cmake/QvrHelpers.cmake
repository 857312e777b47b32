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

# The folders of tests under root (relative, sorted) that hold a .cpp, at any depth; support/
# holds the shared test code, not a program.
function(qvr_find_test_dirs root out)
    # Script mode (the rule's own test) cannot watch globs.
    set(watch CONFIGURE_DEPENDS)
    if(CMAKE_SCRIPT_MODE_FILE)
        set(watch)
    endif()
    file(GLOB_RECURSE found ${watch} RELATIVE ${root} ${root}/*.cpp)
    set(dirs)
    foreach(file IN LISTS found)
        get_filename_component(dir ${file} DIRECTORY)
        if(dir AND NOT dir MATCHES "^support(/|$)")
            list(APPEND dirs ${dir})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    list(SORT dirs)
    set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# qvr_NAME for a layer folder ("core") or a tool ("tools/demo-service" -> qvr_demo_service).
function(qvr_library_for_folder folder out)
    string(REGEX REPLACE "^tools/" "" name ${folder})
    string(REPLACE "-" "_" name ${name})
    set(${out} qvr_${name} PARENT_SCOPE)
endfunction()

# What a folder of tests links: the layer its first path component names (under tools/, that
# tool's library), and every layer or tool its files include ("core/...", "tools/demo-service/...").
function(qvr_test_libraries dir sources out)
    string(REGEX MATCH "^(tools/[^/]+|[^/]+)" top ${dir})
    qvr_library_for_folder(${top} own)
    set(libs ${own})
    set(pattern "^#include \"(platform|core|playback|screens|app|tools/[a-z0-9-]+)/")
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "${pattern}")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "${pattern}" ignored "${line}")
            qvr_library_for_folder(${CMAKE_MATCH_1} lib)
            list(APPEND libs ${lib})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES libs)
    set(${out} ${libs} PARENT_SCOPE)
endfunction()

# One test program per folder of tests; each gtest case is its own CTest test. Without LIBS the
# libraries follow qvr_test_libraries; editing a test file re-runs CMake, so a new include of
# another layer is linked at once.
function(qvr_add_test_dir dir)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    if(NOT sources)
        return()
    endif()
    set(libs ${ARG_LIBS})
    if(NOT libs)
        qvr_test_libraries(${dir} "${sources}" libs)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
    endif()
    foreach(lib IN LISTS libs)
        if(NOT TARGET ${lib})
            message(FATAL_ERROR "tests/${dir} needs ${lib}, which is no library of this project")
        endif()
    endforeach()
    string(REPLACE "/" "_" target "test_${dir}")
    add_executable(${target} ${sources})
    qvr_rerun_moc_on_new_files(${target} "${sources}")
    target_link_libraries(${target} PRIVATE qvr_test_support ${libs})
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
