# Project-wide build settings and helpers shared by every module.

option(KESTA_WERROR "Treat compiler warnings as errors" OFF)
set(KESTA_SANITIZE "" CACHE STRING
    "Comma-separated sanitizers to build with (address,undefined or thread)")

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
# g++ 12 reports std::string assignments at -O2 as overlapping copies
# (GCC bug 105329), a false positive that would fail every optimised build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
if(KESTA_WERROR)
  add_compile_options(-Werror)
endif()
if(KESTA_SANITIZE)
  add_compile_options(-fsanitize=${KESTA_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KESTA_SANITIZE})
endif()
add_compile_definitions(_GNU_SOURCE)

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# net-snmp: the agent library and the SNMP library, never libnetsnmpmibs
# (its exported table functions carry the same names as ours).
find_library(NETSNMP_LIB netsnmp REQUIRED)
find_library(NETSNMPAGENT_LIB netsnmpagent REQUIRED)
find_path(NETSNMP_INCLUDE net-snmp/net-snmp-config.h REQUIRED)
add_library(netsnmp::agent INTERFACE IMPORTED)
target_link_libraries(netsnmp::agent INTERFACE ${NETSNMPAGENT_LIB} ${NETSNMP_LIB})
target_include_directories(netsnmp::agent SYSTEM INTERFACE ${NETSNMP_INCLUDE})
add_library(netsnmp::snmp INTERFACE IMPORTED)
target_link_libraries(netsnmp::snmp INTERFACE ${NETSNMP_LIB})
target_include_directories(netsnmp::snmp SYSTEM INTERFACE ${NETSNMP_INCLUDE})

# Where the fixture hosts live; tests copy one into their own KESTA_ROOT.
set(KESTA_FIXTURE_HOSTS ${CMAKE_SOURCE_DIR}/tests/hosts)

# kesta_add_gtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest binary; its cases are discovered into CTest at test time.
function(kesta_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
      KESTA_FIXTURE_HOSTS="${KESTA_FIXTURE_HOSTS}"
      KESTA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Discovered tests take one label: a list does not survive the discovery
  # script's property parsing. "threads" marks those ThreadSanitizer runs.
  set(label unit)
  if(ARG_LABELS)
    list(GET ARG_LABELS 0 label)
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTA_TEST_LABELS ${label})
  set_property(GLOBAL APPEND PROPERTY KESTA_TEST_PROGRAMS_${label} ${name})
  gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} TIMEOUT 120)
endfunction()

# kesta_add_script_test(<name> <script> [LABELS <labels...>] [ARGS <args...>])
# An end-to-end scenario: a script that starts what it needs under its own
# temporary KESTA_ROOT on loopback and stops it again.
function(kesta_add_script_test name script)
  cmake_parse_arguments(ARG "" "" "LABELS;ARGS" ${ARGN})
  add_test(NAME ${name} COMMAND bash ${script} ${ARG_ARGS})
  set_property(GLOBAL APPEND PROPERTY KESTA_SCRIPT_TEST_LABELS e2e ${ARG_LABELS})
  set_tests_properties(${name} PROPERTIES
      LABELS "e2e;${ARG_LABELS}" TIMEOUT 300
      # A scenario runs several daemons and waits on their timers: counting
      # it as three jobs keeps a parallel run from starving its time-outs.
      PROCESSORS 3
      ENVIRONMENT "KESTA_BIN=${CMAKE_BINARY_DIR}/bin;KESTA_SRC=${CMAKE_SOURCE_DIR};KESTA_FIXTURE_HOSTS=${KESTA_FIXTURE_HOSTS}")
endfunction()

# Every program lands in one folder so scripts find them without knowing
# the module layout.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# kesta_text_list(<file> <variable> [MAX_LENGTH <n>])
# A list kept as data, one entry a line (blank lines and "#" lines skipped),
# as C++ string literals for a generated header: sets <variable> to
# '    "entry",' lines. Entries take letters, digits, blanks and ._/- only;
# the build reruns when the file changes.
function(kesta_text_list file variable)
  cmake_parse_arguments(ARG "" "MAX_LENGTH" "" ${ARGN})
  get_filename_component(name ${file} NAME)
  file(STRINGS ${file} lines)
  set(entries "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(LENGTH "${line}" length)
    if(NOT line MATCHES "^[A-Za-z0-9._/ -]+$" OR (ARG_MAX_LENGTH AND length GREATER ARG_MAX_LENGTH))
      message(FATAL_ERROR "${name}: not a valid entry: '${line}'")
    endif()
    string(APPEND entries "    \"${line}\",\n")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  set(${variable} "${entries}" PARENT_SCOPE)
endfunction()

# kesta_test_label_targets(): for each test label, a target
# kesta_tests_<label> that builds what the tests of that label run, so that
# a pass running only them builds only that. A test program brings what it
# links and what its target names with add_dependencies: the rule for every
# test is that its target depends on each program it starts and each
# plug-in it loads. A scenario script runs whatever it likes from bin/, so
# a label with one of them takes every program and library of the tree.
# Called once, after every folder is added.
function(kesta_test_label_targets)
  get_property(labels GLOBAL PROPERTY KESTA_TEST_LABELS)
  get_property(script_labels GLOBAL PROPERTY KESTA_SCRIPT_TEST_LABELS)
  list(APPEND labels ${script_labels})
  list(REMOVE_DUPLICATES labels)
  set(everything "")
  if(script_labels)
    kesta_built_targets(${CMAKE_SOURCE_DIR} everything)
  endif()
  foreach(label IN LISTS labels)
    get_property(programs GLOBAL PROPERTY KESTA_TEST_PROGRAMS_${label})
    if(label IN_LIST script_labels)
      list(APPEND programs ${everything})
    endif()
    add_custom_target(kesta_tests_${label})
    add_dependencies(kesta_tests_${label} ${programs})
  endforeach()
endfunction()

# kesta_built_targets(<dir> <variable>): the executables and shared or
# loadable libraries defined in <dir> and below.
function(kesta_built_targets dir variable)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kesta_built_targets(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()
