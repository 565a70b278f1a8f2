# Hunspell for the Windows builds: built here from Debian's source package of hunspell, at the
# version of the Linux build's libhunspell-dev when that is installed. The sources are fetched
# into this build folder with `apt-get source`, which needs a deb-src entry for the suite
# (launch/run adds one); they are never committed. LAUNCH_HUNSPELL_SOURCE_DIR names a Hunspell
# source tree to use instead (for instance on a Windows machine with MSVC).
#
# Defines launch_hunspell: a static library whose users include <hunspell.hxx>, as with
# pkg-config's flags on Linux.

set(LAUNCH_HUNSPELL_SOURCE_DIR "" CACHE PATH "Hunspell source tree (empty: apt-get source hunspell)")
set(hunspell_dir "${LAUNCH_HUNSPELL_SOURCE_DIR}")
if(NOT hunspell_dir)
  set(fetch_dir "${CMAKE_BINARY_DIR}/hunspell")
  file(GLOB hunspell_dir LIST_DIRECTORIES true "${fetch_dir}/hunspell-*")
  if(NOT hunspell_dir)
    find_program(APT_GET apt-get)
    find_program(DPKG_QUERY dpkg-query)
    if(NOT APT_GET)
      message(FATAL_ERROR "No apt-get to fetch Hunspell's sources: set LAUNCH_HUNSPELL_SOURCE_DIR")
    endif()
    set(package hunspell)
    if(DPKG_QUERY)
      execute_process(COMMAND "${DPKG_QUERY}" -W -f=\${Version} libhunspell-dev
        OUTPUT_VARIABLE version RESULT_VARIABLE status ERROR_QUIET)
      if(status EQUAL 0 AND version)
        set(package "hunspell=${version}")
      endif()
    endif()
    message(STATUS "Fetching Hunspell's sources: apt-get source ${package}")
    file(MAKE_DIRECTORY "${fetch_dir}")
    execute_process(COMMAND "${APT_GET}" source -qq "${package}"
      WORKING_DIRECTORY "${fetch_dir}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(GLOB hunspell_dir LIST_DIRECTORIES true "${fetch_dir}/hunspell-*")
    if(NOT status EQUAL 0 OR NOT hunspell_dir)
      file(REMOVE_RECURSE "${fetch_dir}")
      message(FATAL_ERROR "apt-get source ${package} failed (it needs a deb-src entry for this "
                          "suite and dpkg-dev; launch/run sets both up):\n${output}")
    endif()
  endif()
endif()

file(GLOB hunspell_sources "${hunspell_dir}/src/hunspell/*.cxx")
if(NOT hunspell_sources)
  message(FATAL_ERROR "No Hunspell sources in ${hunspell_dir}/src/hunspell")
endif()
add_library(launch_hunspell STATIC ${hunspell_sources})
target_include_directories(launch_hunspell SYSTEM PUBLIC "${hunspell_dir}/src/hunspell")
target_compile_definitions(launch_hunspell PUBLIC HUNSPELL_STATIC)
