# How the Windows module binds to its host and to the shell (MinGW-w64 with lld, and MSVC).
#
# Node-API and the host's four libuv mutex functions are imported from "node.exe" by delayed
# loading, through an import library made here from node-api-headers' symbol lists; the module's
# delay-load hook (src/module/delay_load_hook.cc) answers that name with the executable that hosts
# the module, whatever its file name. SHObjectProperties is bound by its shell32 ordinal
# (src/platform/windows/shell32_ordinals.def). The C++ runtime is linked into the module, and the C
# runtime too with MSVC; MinGW-w64 uses the universal CRT. The module needs nothing beyond what
# Windows ships.

set(host_symbols "")
foreach(def IN ITEMS js_native_api node_api)
  set(def_file "${LAUNCH_NODE_MODULES}/node-api-headers/def/${def}.def")
  file(STRINGS "${def_file}" lines REGEX "^[a-z_0-9]+$")
  list(APPEND host_symbols ${lines})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def_file}")
endforeach()
list(APPEND host_symbols uv_mutex_init uv_mutex_lock uv_mutex_unlock uv_mutex_destroy)
list(REMOVE_DUPLICATES host_symbols)
list(JOIN host_symbols "\n  " host_exports)
set(host_def "${CMAKE_BINARY_DIR}/node.def")
file(CONFIGURE OUTPUT "${host_def}" CONTENT "LIBRARY node.exe\nEXPORTS\n  ${host_exports}\n" @ONLY)

set(ordinals_def "${CMAKE_CURRENT_SOURCE_DIR}/src/platform/windows/shell32_ordinals.def")

if(MSVC)
  set(LAUNCH_HOST_IMPORTS "${CMAKE_BINARY_DIR}/node.lib")
  set(LAUNCH_SHELL32_ORDINALS "${CMAKE_BINARY_DIR}/shell32_ordinals.lib")
  set(machine "/machine:${CMAKE_CXX_COMPILER_ARCHITECTURE_ID}")
  add_custom_command(OUTPUT "${LAUNCH_HOST_IMPORTS}"
    COMMAND "${CMAKE_AR}" /nologo "/def:${host_def}" /name:node.exe "${machine}"
            "/out:${LAUNCH_HOST_IMPORTS}"
    DEPENDS "${host_def}" VERBATIM)
  add_custom_command(OUTPUT "${LAUNCH_SHELL32_ORDINALS}"
    COMMAND "${CMAKE_AR}" /nologo "/def:${ordinals_def}" "${machine}"
            "/out:${LAUNCH_SHELL32_ORDINALS}"
    DEPENDS "${ordinals_def}" VERBATIM)
else()
  # MinGW-w64 with lld: plain import libraries from llvm-dlltool; lld writes the delay-import
  # tables itself (--delayload), and the C runtime's __delayLoadHelper2 calls the module's hook.
  if(NOT CMAKE_DLLTOOL)
    message(FATAL_ERROR "CMAKE_DLLTOOL is not set (the toolchain file sets it)")
  endif()
  set(LAUNCH_HOST_IMPORTS "${CMAKE_BINARY_DIR}/libnode.a")
  set(LAUNCH_SHELL32_ORDINALS "${CMAKE_BINARY_DIR}/libshell32_ordinals.a")
  add_custom_command(OUTPUT "${LAUNCH_HOST_IMPORTS}"
    COMMAND "${CMAKE_DLLTOOL}" --input-def "${host_def}" --dllname node.exe
            --output-lib "${LAUNCH_HOST_IMPORTS}"
    DEPENDS "${host_def}" VERBATIM)
  add_custom_command(OUTPUT "${LAUNCH_SHELL32_ORDINALS}"
    COMMAND "${CMAKE_DLLTOOL}" --input-def "${ordinals_def}" --dllname shell32.dll
            --output-lib "${LAUNCH_SHELL32_ORDINALS}"
    DEPENDS "${ordinals_def}" VERBATIM)
endif()
add_custom_target(launch_windows_imports DEPENDS "${LAUNCH_HOST_IMPORTS}" "${LAUNCH_SHELL32_ORDINALS}")

# The link settings of a Windows module file. The ordinal library comes before shell32, so that
# SHObjectProperties binds by ordinal and not by name.
function(launch_link_windows_module target)
  add_dependencies(${target} launch_windows_imports)
  target_link_libraries(${target} PRIVATE "${LAUNCH_HOST_IMPORTS}" "${LAUNCH_SHELL32_ORDINALS}" shell32)
  if(MSVC)
    target_link_libraries(${target} PRIVATE delayimp)
    target_link_options(${target} PRIVATE /DELAYLOAD:node.exe)
  else()
    # libc++, libunwind and compiler-rt go into the file; a release file carries no debug data.
    target_link_options(${target} PRIVATE -static -Wl,--delayload=node.exe $<$<CONFIG:Release>:-s>)
  endif()
endfunction()
