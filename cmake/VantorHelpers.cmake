# vt_add_sources(<target> [EXCLUDE <regex>...]): adds every source below the
# calling folder to <target>, so each folder owns its file list without a
# shared list to edit.
function(vt_add_sources target)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  foreach(_re IN LISTS ARG_EXCLUDE)
    list(FILTER _files EXCLUDE REGEX "${_re}")
  endforeach()
  if(_files)
    target_sources(${target} PRIVATE ${_files})
  endif()
endfunction()

# vt_add_test(<name> LIBS <libs...> [GUI|NOQT] [EXCLUDE|ONLY <regex>...]): one
# GoogleTest executable made of every *.cpp below the calling folder (or of
# those matching ONLY, less those matching EXCLUDE). Tests get a
# QGuiApplication, GUI tests a QApplication, NOQT tests (the SDK) plain
# gtest_main.
function(vt_add_test name)
  cmake_parse_arguments(ARG "GUI;NOQT" "" "LIBS;EXCLUDE;ONLY" ${ARGN})
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_ONLY)
    list(JOIN ARG_ONLY "|" _only)
    list(FILTER _files INCLUDE REGEX "${_only}")
  endif()
  foreach(_re IN LISTS ARG_EXCLUDE)
    list(FILTER _files EXCLUDE REGEX "${_re}")
  endforeach()
  if(NOT _files)
    return()
  endif()
  add_executable(${name} ${_files})
  if(ARG_NOQT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  elseif(ARG_GUI)
    target_link_libraries(${name} PRIVATE vt_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE vt_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vt_test_lsan GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE VT_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()
