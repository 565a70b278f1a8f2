# launch_add_module_variant(TARGET DIRECTORY [EXCLUDE REGEX] [SOURCES FILE...] [LINK_OPTIONS OPTION...])
#
# A test build of launch.node from the module's own sources and settings, written as
# DIRECTORY/launch.node: sources matching EXCLUDE are left out, SOURCES and LINK_OPTIONS added.
# Call it once the module target is complete (its link options included).
function(launch_add_module_variant target directory)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXCLUDE" "SOURCES;LINK_OPTIONS")
  get_target_property(sources launch SOURCES)
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  add_library(${target} MODULE ${sources} ${arg_SOURCES})
  foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES
                            LINK_OPTIONS)
    get_target_property(value launch ${property})
    if(value)
      set_property(TARGET ${target} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  # The module's headers stay system headers (their warnings are not ours).
  target_include_directories(${target} SYSTEM PRIVATE "${NODE_API_HEADERS_DIR}" "${NODE_ADDON_API_DIR}")
  target_link_options(${target} PRIVATE ${arg_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${directory}"
    OUTPUT_NAME launch
    PREFIX ""
    SUFFIX ".node")
endfunction()
