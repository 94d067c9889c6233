# Seconds each fuzz target runs in the test command; a longer run is
# -DQV_FUZZ_SECONDS=300.
if(NOT DEFINED QV_FUZZ_SECONDS)
  set(QV_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs in the test command")
endif()
math(EXPR QV_FUZZ_TEST_TIMEOUT "${QV_FUZZ_SECONDS} + 120")

# The libFuzzer targets of the readers (the sensor database, data files, smart
# sensors' definitions, a serial-family logger's stored files, identification
# and frames, the newer loggers' replies, packet reports and firmware files),
# built with clang when it and its fuzzer runtime are there, and each run for
# a bounded time as a test. Not with
# the gcc sanitizer builds, whose runtime cannot share a program with clang's.
find_program(QV_CLANGXX NAMES clang++ clang++-14)
set(QV_FUZZER_RUNTIME "")
if(QV_CLANGXX)
  execute_process(COMMAND ${QV_CLANGXX} --print-runtime-dir
                  OUTPUT_VARIABLE QV_CLANG_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(EXISTS "${QV_CLANG_RUNTIME_DIR}/libclang_rt.fuzzer-x86_64.a")
    set(QV_FUZZER_RUNTIME "${QV_CLANG_RUNTIME_DIR}/libclang_rt.fuzzer-x86_64.a")
  endif()
endif()

if(QV_FUZZER_RUNTIME AND NOT QV_SANITIZE AND NOT QV_TSAN)
  include(ExternalProject)
  ExternalProject_Add(qv_fuzz_build
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${QV_CLANGXX}
               -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
               -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${CMAKE_BINARY_DIR}/bin
               -DQV_SOURCE_DIR=${PROJECT_SOURCE_DIR}
               -DQV_CORE_LIB=$<TARGET_FILE:qvcore>
               -DQV_BASE_LIB=$<TARGET_FILE:qvbase>
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    DEPENDS qvcore qvbase)
  # New inputs go to a corpus in the build tree; the seeds stay as they are.
  set(QV_FUZZ_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus/sensors)
  file(MAKE_DIRECTORY ${QV_FUZZ_CORPUS})
  configure_file(${PROJECT_SOURCE_DIR}/resources/QuorvantiRes/Sensors.txt
                 ${QV_FUZZ_CORPUS}/shipped-Sensors.txt COPYONLY)
  add_test(NAME SensorFileFuzz
           COMMAND ${CMAKE_BINARY_DIR}/bin/qv_fuzz_sensors -max_total_time=${QV_FUZZ_SECONDS} -timeout=10
                   -dict=${CMAKE_CURRENT_LIST_DIR}/sensors.dict
                   -rss_limit_mb=2048 -print_final_stats=1
                   ${QV_FUZZ_CORPUS} ${CMAKE_CURRENT_LIST_DIR}/corpus)
  set_tests_properties(SensorFileFuzz PROPERTIES LABELS fuzz TIMEOUT ${QV_FUZZ_TEST_TIMEOUT})
  # The data file reader, fed from its own seeds and a saved own data file.
  set(QV_FUZZ_DATA_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus/datafile)
  file(MAKE_DIRECTORY ${QV_FUZZ_DATA_CORPUS})
  add_test(NAME DataFileFuzz
           COMMAND ${CMAKE_BINARY_DIR}/bin/qv_fuzz_datafile -max_total_time=${QV_FUZZ_SECONDS} -timeout=10
                   -rss_limit_mb=2048 -print_final_stats=1 -max_len=8192
                   ${QV_FUZZ_DATA_CORPUS} ${CMAKE_CURRENT_LIST_DIR}/corpus-datafile)
  set_tests_properties(DataFileFuzz PROPERTIES LABELS fuzz TIMEOUT ${QV_FUZZ_TEST_TIMEOUT})
  # A smart sensor's definition block, chunk by chunk, with every reader.
  set(QV_FUZZ_SMART_CORPUS ${CMAKE_BINARY_DIR}/fuzz-corpus/smartdef)
  file(MAKE_DIRECTORY ${QV_FUZZ_SMART_CORPUS})
  add_test(NAME SmartSenDefFuzz
           COMMAND ${CMAKE_BINARY_DIR}/bin/qv_fuzz_smartdef -max_total_time=${QV_FUZZ_SECONDS} -timeout=10
                   -rss_limit_mb=2048 -print_final_stats=1 -max_len=16200
                   ${QV_FUZZ_SMART_CORPUS} ${CMAKE_CURRENT_LIST_DIR}/corpus-smartdef)
  set_tests_properties(SmartSenDefFuzz PROPERTIES LABELS fuzz TIMEOUT ${QV_FUZZ_TEST_TIMEOUT})

  # The readers of logger output and firmware files: the serial family's
  # stored files, identification and description records, streamed frames and
  # timing records (a logger's replies cut into chunks, through the port's
  # link seam); the newer loggers' link and stored files, the multi-device
  # logger's reports and the firmware files. Each is fed from its seeds.
  foreach(entry serialfiles:SerialFilesFuzz:4096 comident:ComIdentFuzz:512 comframes:ComFramesFuzz:2048
                xlogger:XLoggerFuzz:20000 packet:PacketFuzz:20000 firmware:FirmwareFuzz:26000)
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 test)
    list(GET parts 2 maxlen)
    set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${test}
             COMMAND ${CMAKE_BINARY_DIR}/bin/qv_fuzz_${name} -max_total_time=${QV_FUZZ_SECONDS} -timeout=10
                     -rss_limit_mb=2048 -print_final_stats=1 -max_len=${maxlen}
                     ${corpus} ${CMAKE_CURRENT_LIST_DIR}/corpus-${name})
    set_tests_properties(${test} PROPERTIES LABELS fuzz TIMEOUT ${QV_FUZZ_TEST_TIMEOUT})
  endforeach()
else()
  message(STATUS "No clang with libFuzzer (or a sanitizer build): the nine fuzz targets are left out")
endif()
# Their seeds are written from the tests' emulated devices and builders:
#   cmake --build build --target qv_fuzz_seeds_usb && build/bin/qv_fuzz_seeds_usb tests/fuzz
add_executable(qv_fuzz_seeds_usb EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/xutFuzzSeeds.cpp)
target_include_directories(qv_fuzz_seeds_usb PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(qv_fuzz_seeds_usb PRIVATE wxUSE_GUI=0 QV_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
target_link_libraries(qv_fuzz_seeds_usb PRIVATE qvcore qvemulators GTest::gtest)
