# Every fuzz target built with replay_main.cpp instead of libFuzzer, in the
# program's build with its compiler and flags, and one ctest case for each
# that runs the target on every input of its corpus (fuzz/corpus/<target>):
# what the corpora once found stays fixed in every build, not only in
# scripts/fuzz.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
set(fuzz_folder ${CMAKE_CURRENT_LIST_DIR})
list(TRANSFORM vastrel_fuzz_support_sources PREPEND ${fuzz_folder}/)
add_library(vastrel_fuzz_replay STATIC ${vastrel_fuzz_support_sources} ${fuzz_folder}/replay_main.cpp)
target_link_libraries(vastrel_fuzz_replay PUBLIC vastrel_testing PkgConfig::SHAPELIB)
foreach(target ${vastrel_fuzz_targets})
  add_executable(${target}_replay ${fuzz_folder}/${target}.cpp)
  target_link_libraries(${target}_replay PRIVATE vastrel_fuzz_replay)
  set_target_properties(${target}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_test(NAME FuzzCorpus.${target} COMMAND ${target}_replay ${fuzz_folder}/corpus/${target})
endforeach()
