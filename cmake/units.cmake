# The identifier units, read from their rows in frame/did_units.def and frame/rid_units.def.
# Everything that enumerates units is generated from these rows: each unit's maker (one
# translation unit per unit, in the library), and per subsystem a header that includes the
# subsystem's unit headers and a row file of its units, for the tests and fuzz targets that
# instantiate units (one file per subsystem, so that no single file instantiates every unit).
#
# Sets DIAG_UNIT_MAKER_SOURCES, DIAG_UNIT_SUBSYSTEMS and DIAG_GENERATED_DIR.

set(DIAG_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
set(_diag_units_dir ${DIAG_GENERATED_DIR}/units)
set(_diag_row_files ${PROJECT_SOURCE_DIR}/frame/did_units.def ${PROJECT_SOURCE_DIR}/frame/rid_units.def)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_diag_row_files})

set(DIAG_UNIT_MAKER_SOURCES)
set(DIAG_UNIT_SUBSYSTEMS)
set(_diag_unit_folders)
foreach(kind DID RID)
  string(TOLOWER ${kind} lower)
  string(SUBSTRING ${lower} 0 1 prefix)
  set(row_file ${PROJECT_SOURCE_DIR}/frame/${lower}_units.def)
  file(STRINGS ${row_file} lines REGEX "^[ \t]*DIAG_")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^DIAG_${kind}_UNIT\\((0x[0-9A-F][0-9A-F][0-9A-F][0-9A-F]), (s[0-9][0-9]), (${prefix}_[0-9a-f][0-9a-f][0-9a-f][0-9a-f]), ([A-Za-z][A-Za-z0-9_]*)\\)$")
      message(FATAL_ERROR "${row_file}: malformed row (want DIAG_${kind}_UNIT(0xABCD, sNN, ${prefix}_abcd, Interface)): ${line}")
    endif()
    set(id ${CMAKE_MATCH_1})
    set(subsystem ${CMAKE_MATCH_2})
    set(ns ${CMAKE_MATCH_3})
    set(interface ${CMAKE_MATCH_4})
    set(header services/${subsystem}/${ns}/${ns}.h)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "${row_file}: row ${id} names ${header}, which does not exist")
    endif()
    if(ns IN_LIST _diag_unit_folders)
      message(FATAL_ERROR "${row_file}: ${ns} has more than one row")
    endif()
    list(APPEND _diag_unit_folders ${ns})

    set(maker ${_diag_units_dir}/${ns}.cpp)
    file(CONFIGURE OUTPUT ${maker} CONTENT
"// Generated from the unit's row in frame/${lower}_units.def: the unit's maker and its checks.
#include \"${header}\"
#include \"frame/unit_maker.h\"

DIAG_DEFINE_${kind}_UNIT(${id}, ${subsystem}, ${ns}, ${interface})
")
    list(APPEND DIAG_UNIT_MAKER_SOURCES ${maker})

    if(NOT subsystem IN_LIST DIAG_UNIT_SUBSYSTEMS)
      list(APPEND DIAG_UNIT_SUBSYSTEMS ${subsystem})
      set(_diag_rows_${subsystem} "")
      set(_diag_includes_${subsystem} "")
    endif()
    string(APPEND _diag_rows_${subsystem} "DIAG_${kind}_UNIT(${id}, ${subsystem}, ${ns}, ${interface})\n")
    string(APPEND _diag_includes_${subsystem} "#include \"${header}\"\n")
  endforeach()
endforeach()
list(SORT DIAG_UNIT_SUBSYSTEMS)

# Every unit folder needs its row: a folder without one would never be built or served.
file(GLOB _diag_folders LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/services
     ${PROJECT_SOURCE_DIR}/services/s*/d_* ${PROJECT_SOURCE_DIR}/services/s*/r_*)
foreach(folder IN LISTS _diag_folders)
  get_filename_component(ns ${folder} NAME)
  if(NOT ns IN_LIST _diag_unit_folders)
    message(FATAL_ERROR "services/${folder} has no row in frame/did_units.def or frame/rid_units.def")
  endif()
endforeach()

set(_diag_subsystem_rows "")
foreach(subsystem IN LISTS DIAG_UNIT_SUBSYSTEMS)
  string(APPEND _diag_subsystem_rows "DIAG_SUBSYSTEM(${subsystem})\n")
endforeach()
file(CONFIGURE OUTPUT ${_diag_units_dir}/subsystems.def CONTENT "${_diag_subsystem_rows}")
foreach(subsystem IN LISTS DIAG_UNIT_SUBSYSTEMS)
  file(CONFIGURE OUTPUT ${_diag_units_dir}/${subsystem}.def CONTENT "${_diag_rows_${subsystem}}")
  file(CONFIGURE OUTPUT ${_diag_units_dir}/${subsystem}.h CONTENT "#pragma once\n${_diag_includes_${subsystem}}")
endforeach()

# diag_per_subsystem(<template> <out-var>): configures one source file per subsystem from the
# template, with @DIAG_SUBSYSTEM@ set to the subsystem folder; the template includes
# "units/@DIAG_SUBSYSTEM@.h" and "units/@DIAG_SUBSYSTEM@.def" (include path: DIAG_GENERATED_DIR).
function(diag_per_subsystem template out_var)
  get_filename_component(stem ${template} NAME_WE)
  set(sources)
  foreach(DIAG_SUBSYSTEM IN LISTS DIAG_UNIT_SUBSYSTEMS)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${stem}_${DIAG_SUBSYSTEM}.cpp)
    configure_file(${template} ${out} @ONLY)
    list(APPEND sources ${out})
  endforeach()
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
