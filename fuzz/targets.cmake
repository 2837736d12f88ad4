# The fuzz targets and what they share, relative to fuzz/: one list for the
# libFuzzer build (fuzz/CMakeLists.txt) and for the replay of their corpora
# in the program's build (replay.cmake).
set(vastrel_fuzz_targets fuzz_parse_integer fuzz_parse_coordinate fuzz_line_reader fuzz_conversion)
set(vastrel_fuzz_support_sources fuzz_support.cpp memory_files.cpp)
