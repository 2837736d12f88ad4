# The sources of the test support that needs no GoogleTest, relative to
# testing/: one list for the program's build and for the fuzzing build,
# which compiles them with its own flags.
set(vastrel_testing_sources
  scratch_files.cpp
)
if(WIN32)
  list(APPEND vastrel_testing_sources command_windows.cpp open_descriptors_windows.cpp)
else()
  list(APPEND vastrel_testing_sources command_posix.cpp open_descriptors_posix.cpp)
endif()
