# The engine's sources, relative to engine/: one list for the program's build
# and for the fuzzing build, which compiles them with its own flags.
set(vastrel_engine_sources
  buffered_file.cpp
  change_extension.cpp
  conversion_run.cpp
  coordinate_system.cpp
  esri_wkt.cpp
  failures.cpp
  input_check.cpp
  interrupt_cleanup.cpp
  lot_assembly.cpp
  numbers.cpp
  output_layers.cpp
  output_lock.cpp
  point_layer.cpp
  point_table.cpp
  polygon_ring.cpp
  replacement_set.cpp
  run_warnings.cpp
  shift_jis.cpp
  sima_reader.cpp
  system_calls.cpp
  table_row.cpp
  text_encoding.cpp
)
