# The engine's sources, relative to engine/: one list for the program's build
# and for the fuzzing build, which compiles them with its own flags. Only the
# files of the platform's own list include a system's headers; the rest is
# the same on Linux and Windows.
set(vastrel_engine_sources
  batch_run.cpp
  conversion_run.cpp
  failures.cpp
  input_check.cpp
  input_passes.cpp
  lot_assembly.cpp
  messages.cpp
  point_table.cpp
  run_warnings.cpp
  shapefile_output.cpp
  crs/coordinate_system.cpp
  crs/esri_wkt.cpp
  crs/japan_extent.cpp
  crs/plane_to_geographic.cpp
  crs/system_options.cpp
  files/change_extension.cpp
  files/commit_record.cpp
  files/env.cpp
  files/interrupt_cleanup.cpp
  files/output_lock.cpp
  files/path_names.cpp
  files/replacement_set.cpp
  geometry/polygon_ring.cpp
  shapefile/block_file.cpp
  shapefile/layer_files.cpp
  shapefile/layer_names.cpp
  shapefile/output_layers.cpp
  shapefile/table_reader.cpp
  shapefile/table_row.cpp
  sima/numbers.cpp
  sima/point_number.cpp
  sima/line_marks.cpp
  sima/sima_reader.cpp
  sima/sima_walk.cpp
  text/code_page_tables.cpp
  text/readable_name.cpp
  text/shift_jis.cpp
  text/text_encoding.cpp
  text/utf8.cpp
)
if(WIN32)
  # No PROJ: the .prj texts of the plane zones' table alone.
  list(APPEND vastrel_engine_sources
    zeroed_pages_windows.cpp
    crs/esri_wkt_without_proj.cpp
    files/env_windows.cpp
    files/interrupt_cleanup_windows.cpp
  )
else()
  list(APPEND vastrel_engine_sources
    zeroed_pages_posix.cpp
    crs/esri_wkt_proj.cpp
    crs/proj_library_posix.cpp
    files/env_posix.cpp
    files/interrupt_cleanup_posix.cpp
  )
endif()
