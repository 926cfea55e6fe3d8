# Installation under the usual GNU directories of a prefix:
#   cmake --install build --prefix P      (make install PREFIX=P does the same)
# puts the programs in P/bin and, when help2man is installed (make deps), a
# man page per program, generated from its --help and --version, in
# P/share/man/man1, so that the page never disagrees with the program.
#
# Every program of the project is declared in its folder's CMakeLists.txt with
#   bdteval_install_program(<target> "<one-line description for the man page>")
# which installs it, makes its man page and adds it to the `programs` target
# (what make demo builds: the programs without the tests and benchmarks).
# A Python extension module is declared with
#   bdteval_install_python_module(<target>)
# and lands in P/${BDTEVAL_PYTHON_INSTALL_DIR}.
include(GNUInstallDirs)

add_custom_target(programs)

find_program(BDTEVAL_HELP2MAN help2man)
if(NOT BDTEVAL_HELP2MAN)
  message(STATUS "help2man not found: no man pages (Debian package help2man, e.g. 'make deps')")
endif()

function(bdteval_install_program target description)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_dependencies(programs ${target})
  if(BDTEVAL_HELP2MAN)
    set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${BDTEVAL_HELP2MAN} --no-info --section=1 --name=${description}
              --output=${page} $<TARGET_FILE:${target}>
      DEPENDS ${target}
      COMMENT "Man page of ${target} from its --help"
      VERBATIM)
    add_custom_target(${target}_man ALL DEPENDS ${page})
    add_dependencies(programs ${target}_man)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()

# Debian's /usr/bin/python3 looks in lib/python3.N/dist-packages under both
# /usr and /usr/local; for another prefix, put that folder on PYTHONPATH.
function(bdteval_install_python_module target)
  if(NOT BDTEVAL_PYTHON_INSTALL_DIR)
    set(python /usr/bin/python3)
    if(BDTEVAL_PYTHON)
      set(python ${BDTEVAL_PYTHON})
    endif()
    execute_process(
      COMMAND ${python} -c
              "import sys; print('lib/python%d.%d/dist-packages' % sys.version_info[:2])"
      OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(BDTEVAL_PYTHON_INSTALL_DIR ${dir} CACHE STRING
        "Where the Python module is installed, relative to the prefix")
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${BDTEVAL_PYTHON_INSTALL_DIR})
endfunction()

# A library for other projects' builds: its archive in P/lib, its public
# headers (the folder `headers`, installed as P/include/bdteval) and the CMake
# package bdteval (P/lib/cmake/bdteval), so that
#   find_package(bdteval) + target_link_libraries(app bdteval::model)
# works with CMAKE_PREFIX_PATH=P.
function(bdteval_install_library target headers)
  install(TARGETS ${target} EXPORT bdtevalTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${headers}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/bdteval)
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/bdteval)
  install(EXPORT bdtevalTargets NAMESPACE bdteval:: DESTINATION ${package_dir})
  include(CMakePackageConfigHelpers)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/bdtevalConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cmake/bdtevalConfig.cmake INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/bdtevalConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/cmake/bdtevalConfig.cmake
                ${PROJECT_BINARY_DIR}/cmake/bdtevalConfigVersion.cmake
          DESTINATION ${package_dir})
endfunction()
