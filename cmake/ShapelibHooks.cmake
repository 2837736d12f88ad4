# Stops the configuration with a clear message when the shapelib found lacks
# the file-hook interface through which the fuzzing target reads the layers
# back from memory: SAHooks with FOpen(name, access) and Remove, Error and
# Atof, and SHPOpenLL and DBFOpenLL. shapelib 1.5 has it; 1.6 changed the
# hooks' signatures.
file(READ ${CMAKE_CURRENT_LIST_DIR}/check_shapelib_hooks.cpp hooks_check_source)
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LIBRARIES PkgConfig::SHAPELIB)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("${hooks_check_source}" SHAPELIB_HAS_FILE_HOOKS)
unset(CMAKE_REQUIRED_LIBRARIES)
unset(CMAKE_REQUIRED_QUIET)
if(NOT SHAPELIB_HAS_FILE_HOOKS)
  message(FATAL_ERROR
    "shapelib ${SHAPELIB_VERSION} (${SHAPELIB_INCLUDE_DIRS}) lacks the file-hook interface "
    "Vastrel's fuzzing target reads the layers back through (SAHooks with FOpen(name, access), "
    "Remove, Error and Atof; SHPOpenLL, DBFOpenLL). Vastrel needs shapelib 1.5 (Debian 12: "
    "libshp-dev 1.5.0); shapelib 1.6 changed these hooks. The compiler's complaint is in the configure log "
    "under ${CMAKE_BINARY_DIR}/CMakeFiles.")
endif()
