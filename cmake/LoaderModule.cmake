# The loader module: the game loader and its in-house framework, one shared library packed
# into the module file Loading-air.vmod. Each folder is an object library of its own, declared
# in the folder's CMakeLists.txt with the folders it may use, its sources and its tests:
#
#   vorna_loader_folder(<folder> [USES <folders...>] [LINK <libraries...>] [HEADERS_ONLY])
#   target_sources(loader_<folder> PRIVATE <sources...>)     # "-" and "/" in a folder name become "_"
#   target_sources(loader_tests PRIVATE tests/<tests...>)
#
# Every folder's objects go into the one library, so the module keeps one shape and the
# symbols it always exported. The folders each may use are the README's table of allowed
# dependencies (Layout), which scripts/check-layering holds the includes and these lists to.
set(LOADER_MODULE_FOLDERS contracts events geom toplevel utils ui instance effect loader/data loaderii loader
    manager loading register game-loader)

add_library(vorna_loader SHARED)
target_link_libraries(vorna_loader PUBLIC vorna_runtime)
set_target_properties(vorna_loader PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/module-objects)
# Calls inside the module stay inside it, whatever a module loaded earlier exports.
target_link_options(vorna_loader PRIVATE -Wl,-Bsymbolic-functions)
# The loader module file the shell reads from the installation directory.
vorna_pack_library(TARGET vorna_loader OUTPUT ${VORNA_INSTALL_DIR}/Loading-air.vmod)

# The framework's tests, one binary; each folder adds its tests/ to it.
add_executable(loader_tests)
target_link_libraries(loader_tests PRIVATE vorna_loader vorna_test_support GTest::gtest GTest::gtest_main GTest::gmock)
target_compile_definitions(loader_tests PRIVATE VORNA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           VORNA_BINARY_DIR="${PROJECT_BINARY_DIR}")
gtest_discover_tests(loader_tests PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)

function(vorna_loader_folder folder)
  cmake_parse_arguments(PARSE_ARGV 1 F "HEADERS_ONLY" "" "USES;LINK")
  string(REGEX REPLACE "[-/]" "_" target loader_${folder})
  if(F_HEADERS_ONLY)
    set(scope INTERFACE)
    add_library(${target} INTERFACE)
  else()
    set(scope PUBLIC)
    add_library(${target} OBJECT)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} ${scope} vorna_runtime ${F_LINK})
  foreach(used ${F_USES})
    if(NOT used IN_LIST LOADER_MODULE_FOLDERS)
      message(FATAL_ERROR "${folder}: USES names ${used}, which is no folder of the loader module")
    endif()
    string(REGEX REPLACE "[-/]" "_" used_target loader_${used})
    target_link_libraries(${target} ${scope} ${used_target})
  endforeach()
  target_link_libraries(vorna_loader PUBLIC ${target})
endfunction()

foreach(folder ${LOADER_MODULE_FOLDERS})
  add_subdirectory(${PROJECT_SOURCE_DIR}/${folder} ${CMAKE_BINARY_DIR}/${folder})
endforeach()
