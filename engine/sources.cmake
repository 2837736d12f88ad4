# The engine's sources, relative to engine/: one list for the program's build
# and for the fuzzing build, which compiles them with its own flags.
#
# The platform-free part needs nothing of the system but the C++ library (no
# Env, no system header, neither shapelib nor PROJ); it is all that the
# Windows build compiles so far.
set(vastrel_engine_platform_free_sources
  coordinate_system.cpp
  failures.cpp
  input_check.cpp
  run_warnings.cpp
  files/change_extension.cpp
  shapefile/layer_names.cpp
  shapefile/polygon_ring.cpp
  sima/numbers.cpp
  sima/point_number.cpp
  sima/text_encoding.cpp
  text/code_page_tables.cpp
  text/readable_name.cpp
  text/shift_jis.cpp
  text/utf8.cpp
)
set(vastrel_engine_sources
  ${vastrel_engine_platform_free_sources}
  conversion_run.cpp
  lot_assembly.cpp
  point_table.cpp
  files/commit_record.cpp
  files/interrupt_cleanup.cpp
  files/output_lock.cpp
  files/replacement_set.cpp
  files/env.cpp
  files/env_posix.cpp
  shapefile/esri_wkt.cpp
  shapefile/block_file.cpp
  shapefile/output_layers.cpp
  shapefile/layer_files.cpp
  shapefile/proj_library.cpp
  shapefile/table_row.cpp
  sima/sima_reader.cpp
)
