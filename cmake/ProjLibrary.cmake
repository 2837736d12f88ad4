# The engine loads PROJ when it first looks up a coordinate system, by the
# soname of the library found by pkg-config (PROJ_LINK_LIBRARIES): sets
# PROJ_SONAME ("libproj.so.25") and the target proj_headers, which gives
# PROJ's headers and the dynamic loader without linking PROJ itself.
foreach(library ${PROJ_LINK_LIBRARIES})
  if(library MATCHES "libproj\\.so")
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE proj_headers_text
                    RESULT_VARIABLE proj_objdump_result)
    if(proj_objdump_result EQUAL 0 AND proj_headers_text MATCHES "SONAME +([^\n ]+)")
      set(PROJ_SONAME ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
if(NOT PROJ_SONAME)
  message(FATAL_ERROR "cannot find the soname of PROJ's library in ${PROJ_LINK_LIBRARIES}")
endif()
add_library(proj_headers INTERFACE)
target_include_directories(proj_headers INTERFACE ${PROJ_INCLUDE_DIRS})
target_compile_definitions(proj_headers INTERFACE VASTREL_PROJ_SONAME="${PROJ_SONAME}")
target_link_libraries(proj_headers INTERFACE ${CMAKE_DL_LIBS})
