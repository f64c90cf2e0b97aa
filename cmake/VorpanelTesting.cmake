# vorpanel_gtest(NAME name SOURCES ... LIBS ... LABELS ...)
# One GoogleTest executable; every test case becomes a CTest test carrying the labels.
# Labels: "core" (Qt-free, runs under ASan+UBSan), "threaded" (Qt-free and threaded,
# also runs under TSan), "gui" (Qt).
function(vorpanel_gtest)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    vorpanel_link(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests) # "support/..."
    target_compile_definitions(${ARG_NAME} PRIVATE
        VORPANEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VORPANEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    vorpanel_warnings(${ARG_NAME})
    gtest_discover_tests(${ARG_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${ARG_NAME}_TESTS
        PROPERTIES TIMEOUT 300)
    # gtest_discover_tests cannot carry a list of labels (each after the first would be read
    # as a property name), so the discovered tests get them from a script of their own.
    set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_labels.cmake")
    file(WRITE "${label_script}"
        "if(${ARG_NAME}_TESTS)\n"
        "  set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
endfunction()

# vorpanel_qtest(NAME name SOURCES ... LIBS ...)
# One QtTest executable run headless; each gets its own configuration folder.
function(vorpanel_qtest)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    vorpanel_link(${ARG_NAME} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests) # "support/..."
    target_compile_definitions(${ARG_NAME} PRIVATE
        VORPANEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VORPANEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    vorpanel_warnings(${ARG_NAME})
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES
        LABELS "gui"
        TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.config;XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.runtime;XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.data")
endfunction()

# vorpanel_qtest_each(PREFIX prefix GLOB pattern LIBS ...)
# One QtTest program per file matching the pattern, named prefix + file name; the
# instrument simulator is linked for tests that play a device.
function(vorpanel_qtest_each)
    cmake_parse_arguments(ARG "" "PREFIX;GLOB" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${ARG_GLOB})
    set(libs ${ARG_LIBS} vorpanel_simlib)
    foreach(source IN LISTS sources)
        get_filename_component(name ${source} NAME_WE)
        vorpanel_qtest(NAME ${ARG_PREFIX}${name} SOURCES ${source} LIBS ${libs})
    endforeach()
endfunction()
