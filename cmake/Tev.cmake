# Shared helpers: every library folder is one static target built from the
# sources it holds, so adding a file never needs an edit here.

# tev_library(<target> [DEPS targets...] [SYSTEM libs...])
function(tev_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else() # a folder of headers only
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src
                                                ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} ${scope} ${ARG_DEPS} Threads::Threads)
  if(sources)
    tev_unity(${target})
  endif()
  tev_header_check(${target})
endfunction()

# Suites whose files still share file-scope names (screen positions, helpers
# of two files' anonymous namespaces) and so compile file by file until
# their names are told apart.
set(TEV_UNITY_PENDING "")

# tev_unity(<target>): the target's sources compile in batches of
# TEV_UNITY_BATCH. Every two files of a folder must be free of clashing
# file-scope names, as the batches shift when files come and go. A batch
# includes its sources as if they were headers, where GCC's warning on a
# class that uses a type of the anonymous namespace (a test fixture) is a
# false alarm; the header checks, which compile the real headers, keep it.
function(tev_unity target)
  if(NOT TEV_UNITY OR target IN_LIST TEV_UNITY_PENDING)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # Made once the folder's CMakeLists.txt is read, so that a source given
  # options of its own there stays out of the batches.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tev_unity_batches [[${target}]])")
endfunction()

# The batch files include their sources by paths below the tree, not by the
# absolute paths of CMake's own unity build: a batch is then the same file in
# every checkout, and the compiler cache shares its object between clones.
function(tev_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  set(batched)
  foreach(source ${sources})
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    # A source with definitions of its own (a folder of this checkout) compiles
    # alone, so that only its small object differs between clones.
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    # A generated source compiles alone: included by a batch, Ninja would
    # not see that the batch waits for its generation.
    get_source_file_property(generated ${source} GENERATED)
    if(source MATCHES "\\.cpp$" AND NOT options AND NOT definitions AND NOT generated)
      list(APPEND batched ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(batches)
  set(content)
  set(held 0)
  foreach(source ${batched})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR held "${held} + 1")
    if(held EQUAL TEV_UNITY_BATCH)
      list(LENGTH batches made)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${made}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      list(APPEND batches ${batch})
      set(content)
      set(held 0)
    endif()
  endforeach()
  if(held GREATER 0)
    list(LENGTH batches made)
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${made}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
    list(APPEND batches ${batch})
  endif()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

# tev_vector_loops(<target>): the target holds hot sample or pixel loops and is
# built at -O3 with its debug information. At the -O2 of RelWithDebInfo GCC
# vectorises only loops of a known trip count, which leaves the mix kernels
# and blits scalar (tests/vectorised checks that they are not); the rest of the
# program gains little from -O3 and builds faster without it. No multiply and
# add is fused: the AVX-512 clones may, the others may not, and every clone
# must give the baseline's numbers bit for bit.
function(tev_vector_loops target)
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE -O3)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -ffp-contract=off)
  endif()
endfunction()

# The compiler launcher of the header checks.
function(tev_header_check_launcher target)
  set(launcher ${PROJECT_SOURCE_DIR}/cmake/syntax-only)
  if(CCACHE_PROGRAM)
    list(APPEND launcher env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  endif()
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${launcher})
endfunction()

# Parsing these four standard headers was most of a header check's cost;
# taken from a precompiled header, a header's own use of them goes
# unchecked. Every check compiles with the same options, so all of them
# read the one made here; each defines _REENTRANT, as the libraries that
# use threads do.
function(tev_header_check_pch)
  set(source ${PROJECT_BINARY_DIR}/headers/header_check_pch.cpp)
  file(GENERATE OUTPUT ${source} CONTENT "// The precompiled header of the header checks.\n")
  add_library(tev_header_check_pch OBJECT EXCLUDE_FROM_ALL ${source})
  target_compile_definitions(tev_header_check_pch PRIVATE _REENTRANT)
  target_precompile_headers(tev_header_check_pch PRIVATE <cstdint> <memory> <string> <vector>)
  tev_header_check_launcher(tev_header_check_pch)
endfunction()

# Compiles every header of the current folder on its own, so that each one
# includes what it uses: one generated source per header, in an object
# library that sees what <target> sees, parsed and not compiled. Part of
# tev_checks.
function(tev_header_check target)
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT headers)
    return()
  endif()
  set(sources)
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${PROJECT_BINARY_DIR}/headers/${name}.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${target}_headers OBJECT EXCLUDE_FROM_ALL ${sources})
  add_dependencies(tev_checks ${target}_headers)
  target_link_libraries(${target}_headers PRIVATE ${target})
  target_compile_definitions(${target}_headers PRIVATE _REENTRANT)
  target_precompile_headers(${target}_headers REUSE_FROM tev_header_check_pch)
  tev_header_check_launcher(${target}_headers)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt. Targets may link
# targets of folders added later: CMake resolves them when it generates.
function(tev_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tev_test_code(<target>): the target is test code. The code under test lives
# in the libraries and keeps their flags; a test object is mostly gtest's
# templates, which at -O2 with full debug information cost four times a
# library object. -Og with line tables keeps backtraces and gdb's stepping;
# unoptimised, a test object compiles in two thirds of the time, but the
# suites whose test code does much (the explorer pane's) take a third more
# processor time and come near their time out on two processors.
function(tev_test_code target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -Og -g1)
  endif()
endfunction()

# tev_ccache_precompiled(<target>): the target uses a precompiled header,
# which ccache reuses (and caches the making of) only with these sloppiness
# flags.
function(tev_ccache_precompiled target)
  if(CCACHE_PROGRAM)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
                                                                   ${CCACHE_PROGRAM})
  endif()
endfunction()

# tev_test_suites_of(<target> <label>): registers the test suites of the
# gtest program <target> when CTest reads this folder, listing them again
# whenever the program or the listing script changed since.
function(tev_test_suites_of target label)
  set(exe $<TARGET_FILE:${target}>)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(NOT EXISTS [==[${exe}]==])
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS [==[${list_file}]==] OR [==[${exe}]==] IS_NEWER_THAN [==[${list_file}]==]
   OR [==[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]==] IS_NEWER_THAN [==[${list_file}]==])
  execute_process(COMMAND [==[${CMAKE_COMMAND}]==] -D [==[TEST_EXECUTABLE=${exe}]==]
                  -D [==[TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}]==] -D [==[TEST_LABEL=${label}]==]
                  -D [==[CTEST_FILE=${list_file}]==] -P [==[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]==]
                  RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    add_test(${target}_NOT_LISTED ${target}_NOT_LISTED)
    return()
  endif()
endif()
include([==[${list_file}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# tev_test_suite(<name> [ONE_PROCESS] DEPS targets...): one gtest executable
# of the sources in the current folder, labelled with that folder. Each of
# its test suites runs as one CTest test (cmake/GTestSuites.cmake says why),
# or with ONE_PROCESS the whole program in one run, for a folder whose
# environment is costly to set up (a database server). A run whose every
# test skipped itself shows as skipped (tests/support/TestMain.cpp).
function(tev_test_suite name)
  cmake_parse_arguments(ARG "ONE_PROCESS" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  tev_unity(test_${name})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} tev_testsupport tev_test_main GTest::gtest GTest::gmock)
  tev_test_code(test_${name})
  # Parsing gtest and gmock took half of a test object's time. Every suite
  # defines _REENTRANT, as the shared precompiled header does.
  target_compile_definitions(test_${name} PRIVATE _REENTRANT)
  target_precompile_headers(test_${name} REUSE_FROM tev_test_pch)
  tev_ccache_precompiled(test_${name})
  if(ARG_ONE_PROCESS)
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES LABELS ${name} TIMEOUT 300 SKIP_RETURN_CODE 77)
  else()
    tev_test_suites_of(test_${name} ${name})
  endif()
endfunction()

# tev_benchmark(<name> DEPS targets...): one Google Benchmark program of the
# sources in the current folder, part of tev_checks.
function(tev_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(bench_${name} EXCLUDE_FROM_ALL ${sources})
  add_dependencies(tev_checks bench_${name})
  tev_unity(bench_${name})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# tev_module_library(<target>): a library the program loads at run time and
# unloads at exit. It exports only its entry points; unique symbols (the
# inline interface identifiers) would keep it loaded after dlclose.
function(tev_module_library target)
  target_compile_options(${target} PRIVATE -fvisibility=hidden)
  # GCC marks inline statics unique (STB_GNU_UNIQUE), which keeps a module
  # loaded after dlclose; clang makes no such symbols and knows no such flag.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
endfunction()

# tev_skin_folder(<target>): the program's skin beside the target's file, in
# its Bitmaps folder: the files of resources/skin and the pictures, font and
# surface.ini that make_skin.py renders from resources/skin/src (with the
# system interpreter, which has the imaging package of the Debian lists).
# The rendering runs once, and again only when its sources change.
find_program(TEV_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(TEV_SKIN_OUT ${CMAKE_BINARY_DIR}/skin)
# Test pictures the skin script draws for the program's content folder
# ("_Content" beside the program).
set(TEV_DRAWN_CONTENT_OUT ${CMAKE_BINARY_DIR}/drawn)
file(GLOB TEV_SKIN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/skin/*.py
     ${PROJECT_SOURCE_DIR}/resources/skin/src/*)
# The dark design's twins of layouts and templates are made from the light ones.
file(GLOB_RECURSE TEV_SKIN_LAYOUTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/skin/zqgui.4.0/*.ini)
list(APPEND TEV_SKIN_SOURCES ${TEV_SKIN_LAYOUTS})
add_custom_command(OUTPUT ${TEV_SKIN_OUT}/.stamp
                   COMMAND ${TEV_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/resources/skin/make_skin.py ${TEV_SKIN_OUT}
                           ${PROJECT_SOURCE_DIR}/resources/skin/default/surface.ini
                   COMMAND ${TEV_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/resources/skin/make_test_pictures.py ${TEV_SKIN_OUT}
                           ${TEV_DRAWN_CONTENT_OUT}/Default
                   DEPENDS ${TEV_SKIN_SOURCES} ${PROJECT_SOURCE_DIR}/resources/skin/default/surface.ini
                   COMMENT "Rendering the skin")
add_custom_target(tev_skin DEPENDS ${TEV_SKIN_OUT}/.stamp)
function(tev_skin_folder target)
  add_custom_target(${target}_skin
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources/skin
                            $<TARGET_FILE_DIR:${target}>/Bitmaps
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TEV_SKIN_OUT} $<TARGET_FILE_DIR:${target}>/Bitmaps
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TEV_DRAWN_CONTENT_OUT} $<TARGET_FILE_DIR:${target}>/_Content
                    DEPENDS tev_skin)
  add_dependencies(${target} ${target}_skin)
endfunction()
