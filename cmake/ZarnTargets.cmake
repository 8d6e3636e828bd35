# One INTERFACE target carries the language level, the warnings and Qt's
# safety defines; every target of the tree links it.
add_library(zarn_config INTERFACE)
target_compile_features(zarn_config INTERFACE cxx_std_20)
target_compile_options(zarn_config INTERFACE -Wall -Wextra
    # Unity builds include sources into one another, and GCC then takes a
    # test fixture in an anonymous namespace for one leaking out of a header.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
if(ZARN_WARNINGS_AS_ERRORS)
    target_compile_options(zarn_config INTERFACE -Werror)
endif()
target_compile_definitions(zarn_config INTERFACE
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_NO_URL_CAST_FROM_STRING)

# Ninja's moc step does not notice a header that a re-run glob has just added.
# The target's source list is kept in the build folder; when it changes, the
# moc step's stamp is removed so that the step runs again.
function(zarn_autogen_follows_sources target)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    string(REPLACE ";" "\n" content "${ARGN}")
    set(old_content "")
    if(EXISTS ${list_file})
        file(READ ${list_file} old_content)
    endif()
    if(NOT old_content STREQUAL content)
        file(WRITE ${list_file} "${content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# zarn_subsystem_library(NAME LIBS ...)
# A subsystem library built from every source file of its folder (and
# sub-folders), so that adding a file needs no edit here. A sub-folder with a
# CMakeLists of its own is a library of its own.
function(zarn_subsystem_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list IN LISTS own_lists)
        get_filename_component(own_dir ${list} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
    endforeach()
    add_library(${name} STATIC ${sources})
    zarn_autogen_follows_sources(${name} ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC zarn_config ${ARG_LIBS})
endfunction()

# zarn_test_suite(NAME [WITHOUT_WIDGETS] [ON_A_WEEKDAY] [TIMEOUT seconds] LIBS ...)
# One GoogleTest program per test folder, from every test source in it.
# WITHOUT_WIDGETS: the program's application is no widget application, so
# that a widget made by the code under test aborts it.
# ON_A_WEEKDAY: the program runs with the clock of a working day
# (scripts/on-a-weekday), for tests of whole deposits on the real clock.
function(zarn_test_suite name)
    cmake_parse_arguments(ARG "WITHOUT_WIDGETS;ON_A_WEEKDAY" "TIMEOUT" "LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    # A sub-folder with a CMakeLists of its own is a test program of its own.
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list IN LISTS own_lists)
        get_filename_component(own_dir ${list} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${own_dir}/")
    endforeach()
    if(NOT sources)
        return()
    endif()
    if(ARG_WITHOUT_WIDGETS)
        list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/TestMainWithoutWidgets.cpp)
    endif()
    add_executable(${name} ${sources})
    zarn_autogen_follows_sources(${name} ${sources})
    target_link_libraries(${name} PRIVATE zarn_config zarn_testsupport ${ARG_LIBS})
    if(ARG_ON_A_WEEKDAY)
        # The test commands (and the listing of the tests) go through it.
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/on-a-weekday)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZARN_TEST=1" TIMEOUT ${ARG_TIMEOUT})
endfunction()
