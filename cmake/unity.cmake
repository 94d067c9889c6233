# Unity builds: each target's sources compiled a batch to a file, which the
# test command uses for its trees (with the precompiled headers, about half
# the build time). Off by default, as an edit then recompiles its whole
# batch, and never without the precompiled headers, whose check needs each
# file compiled on its own.
option(QV_UNITY "Compile each target's sources in batches (unity build)" OFF)
set(QV_UNITY_BATCH 16 CACHE STRING "Source files to a unity batch")
if(QV_UNITY AND QV_PCH)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH})
endif()

# After the targets: the files whose file-local names meet another's in the
# same target compile on their own (cmake/unityApart.py names them).
function(qv_unity_apart)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(src ${PROJECT_SOURCE_DIR}/src)
  set(tests ${PROJECT_SOURCE_DIR}/tests)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unityApart.py
                          ${src}/base ${src}/core ${src}/gui
                          ${tests}/base:${tests}/core:${tests}/gui:${tests}/support:${tests}/emulators
                  OUTPUT_VARIABLE apart RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/unityApart.py failed: ${status}")
  endif()
  # The fuzz targets compile their readers' sources themselves and take the
  # rest from the libraries: a batch holding one of those sources would bring
  # its definitions in twice.
  file(READ ${tests}/fuzz/CMakeLists.txt fuzz)
  string(REGEX MATCHALL "\\\${QV_SRC}/[A-Za-z0-9_/]+\\.cpp" own "${fuzz}")
  list(TRANSFORM own REPLACE "^\\\${QV_SRC}" "${src}")
  string(STRIP "${apart}" apart)
  string(REPLACE "\n" ";" apart "${apart}")
  list(APPEND apart ${own})
  list(REMOVE_DUPLICATES apart)
  list(LENGTH apart count)
  message(STATUS "Unity build: ${count} files compile on their own")
  set_source_files_properties(${apart} DIRECTORY ${src}/base ${src}/core ${src}/gui ${tests}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
