# Fails when the platform stand-in includes a library header outside the boundary, or when a
# boundary file includes anything of the library but a boundary header.
#   cmake -DPLATFORM_DIR=<platform/> "-DALLOWED=<header;...>" "-DSOURCES=<source;...>" -P check_boundary.cmake
# Library headers are named from the project root ("logging/log_target.h"); a path with ".."
# could reach them around the include directories and is refused as well.
cmake_minimum_required(VERSION 3.25)

set(library_folders frame foundation binding extension serialization logging services)
get_filename_component(project_dir ${PLATFORM_DIR} DIRECTORY)

set(failures "")
function(check_includes file rule)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]+" first "${included}")
    set(bad FALSE)
    if(included MATCHES "(^|/)\\.\\.(/|$)")
      set(bad TRUE)
    elseif(first IN_LIST library_folders AND NOT included IN_LIST ALLOWED)
      set(bad TRUE)
    elseif(rule STREQUAL "boundary" AND line MATCHES "\"" AND NOT included IN_LIST ALLOWED
           AND NOT EXISTS ${PLATFORM_DIR}/include/${included})
      set(bad TRUE)
    endif()
    if(bad)
      file(RELATIVE_PATH shown ${project_dir} ${file})
      list(APPEND failures "${shown}: ${included}")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE platform_files ${PLATFORM_DIR}/*.h ${PLATFORM_DIR}/*.cpp)
foreach(file IN LISTS platform_files)
  check_includes(${file} platform)
endforeach()
foreach(header IN LISTS ALLOWED SOURCES)
  if(NOT EXISTS ${project_dir}/${header})
    list(APPEND failures "missing boundary header: ${header}")
  else()
    check_includes(${project_dir}/${header} boundary)
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "library headers outside the platform boundary:\n  ${shown}")
endif()
list(LENGTH platform_files count)
message(STATUS "platform boundary kept by ${count} files")
