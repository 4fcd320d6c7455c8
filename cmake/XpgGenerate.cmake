# The schema object models are generated at build time from their
# descriptions (*.xpg) by tools/xpggen/xpggen.py; the generated sources live
# in the build tree only.

set(XLS_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python 3 that runs the build-time generators")
set(XLS_XPGGEN "${PROJECT_SOURCE_DIR}/tools/xpggen/xpggen.py")
set(XLS_XPGGEN_MAPS "${PROJECT_SOURCE_DIR}/tools/xpggen/xpgmaps.py")
# The include root of the generated headers. They live under its "gen/"
# folder and are included as "gen/<folder>/Xpg<stem>.h", so that an include
# line shows at once that the header is generated.
set(XLS_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

# xls_generate_models(<out_var> FOLDER <folder> MODELS <file.xpg>...
#                     [DEPENDS <file.xpg>...])
# Generates Xpg<stem>.h and Xpg<stem>.cpp for every model into
# ${XLS_GENERATED_DIR}/gen/<folder> and sets <out_var> to them; a model with a
# "maps" line also gets Xpg<stem>Maps.h and .cpp, its maps to the workbook
# model. DEPENDS names the descriptions the models use ("use" lines), so that
# they regenerate when those change.
function(xls_generate_models out_var)
  cmake_parse_arguments(ARG "" "FOLDER" "MODELS;DEPENDS" ${ARGN})
  set(outdir "${XLS_GENERATED_DIR}/gen/${ARG_FOLDER}")
  set(outputs)
  foreach(model IN LISTS ARG_MODELS)
    get_filename_component(abs "${model}" ABSOLUTE)
    get_filename_component(stem "${model}" NAME_WE)
    set(header "${outdir}/Xpg${stem}.h")
    set(source "${outdir}/Xpg${stem}.cpp")
    set(model_outputs "${header}" "${source}")
    # Whether the maps files are made is known from the description only.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${abs}")
    file(STRINGS "${abs}" maps_line REGEX "^maps( |$)")
    if(maps_line)
      list(APPEND model_outputs "${outdir}/Xpg${stem}Maps.h" "${outdir}/Xpg${stem}Maps.cpp")
    endif()
    add_custom_command(
      OUTPUT ${model_outputs}
      COMMAND "${XLS_PYTHON}" "${XLS_XPGGEN}" --out-dir "${outdir}" "${abs}"
      DEPENDS "${XLS_XPGGEN}" "${XLS_XPGGEN_MAPS}" "${abs}" ${ARG_DEPENDS}
      COMMENT "Generating schema model ${stem}"
      VERBATIM)
    list(APPEND outputs ${model_outputs})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
