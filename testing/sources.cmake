# The sources of the test support that needs no GoogleTest, relative to
# testing/: one list for the program's build and for the fuzzing build,
# which compiles them with its own flags.
set(vastrel_testing_sources
  command.cpp
  scratch_files.cpp
)
