# Install rules: where an installed Tallystrand keeps its parts, relative to
# the installation prefix (/usr, /usr/local or any folder), so the programs
# find them from their own location:
#
#   bin/                          the programs a user runs
#   <libdir>/tallystrand/         what tallystrand-setup copies into a prefix
#                                 and is machine code: the receiver, the
#                                 report scripts (Scripts/), the conduit, its
#                                 dialog module, the toolkit module and the
#                                 shared libraries of hotsync
#   share/tallystrand/            what it copies and is data: templates and
#                                 options files (Scripts/), the conduit's help
#   share/man/man1/               a manual page per program
#   share/doc/tallystrand/        documentation, the sample handheld under
#                                 examples/
# The module folder goes under the multiarch library folder as on Debian
# (lib/x86_64-linux-gnu), whatever the prefix; CMAKE_INSTALL_LIBDIR set on
# the command line still wins.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)

set(TS_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/tallystrand)
set(TS_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/tallystrand)
set(TS_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tallystrand)

# The data and module folders as seen from bin/, for tallystrand-setup.
file(RELATIVE_PATH TS_DATA_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TS_INSTALL_DATADIR})
file(RELATIVE_PATH TS_MODULES_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TS_INSTALL_MODULEDIR})

# Installed programs find hotsync's shared libraries in the module folder.
set(TS_PROGRAM_RPATH "$ORIGIN/${TS_MODULES_FROM_BIN}")

# Manual pages get the version and are gzipped into the build tree (as
# Debian installs them); a test renders each one.
set(TS_MAN_DIR ${PROJECT_BINARY_DIR}/man)
find_program(TS_GZIP gzip REQUIRED)
find_program(TS_MAN man)

# ts_install_program(TARGET [MANPAGE page.1])
# Installs a program into bin/ with its manual page (section 1, roff, kept
# beside the program's source), and lists it among the installed programs:
# the command-line tests run every one of them with --help, --version and a
# wrong option, and the installation test runs the installed copies.
function(ts_install_program target)
  cmake_parse_arguments(P "" "MANPAGE" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${TS_PROGRAM_RPATH}")
  set_property(GLOBAL APPEND PROPERTY TS_INSTALLED_PROGRAMS ${target})
  if(P_MANPAGE)
    # The page's source is roff with the version left as @PROJECT_VERSION@.
    get_filename_component(source ${P_MANPAGE} ABSOLUTE)
    get_filename_component(name ${source} NAME)
    set(page ${TS_MAN_DIR}/${name})
    configure_file(${source} ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${TS_GZIP} -9nc ${page} > ${page}.gz
      DEPENDS ${page}
      COMMENT "Manual page ${name}")
    add_custom_target(${target}_manpage ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    set_property(GLOBAL APPEND PROPERTY TS_MANPAGES ${page})
  endif()
endfunction()

# ts_install_module(TARGET [SUBFOLDER dir])
# Installs a program, plug-in or library that tallystrand-setup copies into
# a prefix (or that hotsync loads) into the module folder.
function(ts_install_module target)
  cmake_parse_arguments(M "" "SUBFOLDER" "" ${ARGN})
  set(destination ${TS_INSTALL_MODULEDIR})
  if(M_SUBFOLDER)
    string(APPEND destination /${M_SUBFOLDER})
  endif()
  install(TARGETS ${target}
    RUNTIME DESTINATION ${destination}
    LIBRARY DESTINATION ${destination})
endfunction()

# ts_install_data(FILES f1 f2 [SUBFOLDER dir])
# Installs data files that tallystrand-setup copies into the data folder.
function(ts_install_data)
  cmake_parse_arguments(D "" "SUBFOLDER" "FILES" ${ARGN})
  set(destination ${TS_INSTALL_DATADIR})
  if(D_SUBFOLDER)
    string(APPEND destination /${D_SUBFOLDER})
  endif()
  install(FILES ${D_FILES} DESTINATION ${destination})
endfunction()
