# The engine's sources, relative to engine/: one list for the program's build
# and for the fuzzing build, which compiles them with its own flags.
set(vastrel_engine_sources
  conversion_run.cpp
  coordinate_system.cpp
  failures.cpp
  input_check.cpp
  lot_assembly.cpp
  point_table.cpp
  run_warnings.cpp
  files/change_extension.cpp
  files/interrupt_cleanup.cpp
  files/output_lock.cpp
  files/replacement_set.cpp
  files/env.cpp
  shapefile/buffered_file.cpp
  shapefile/esri_wkt.cpp
  shapefile/layer_names.cpp
  shapefile/output_layers.cpp
  shapefile/polygon_ring.cpp
  shapefile/proj_library.cpp
  shapefile/table_row.cpp
  sima/numbers.cpp
  sima/point_number.cpp
  sima/shift_jis.cpp
  sima/sima_reader.cpp
  sima/text_encoding.cpp
)
