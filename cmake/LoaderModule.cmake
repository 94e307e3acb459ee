# The loader module: the game loader and its in-house framework, built as one
# shared library from the folders below. Each folder's tests/ holds its tests.
set(LOADER_MODULE_FOLDERS contracts game-loader manager loader loaderii ui effect events geom instance utils
    loading register toplevel)

set(LOADER_SOURCES)
set(LOADER_TEST_SOURCES)
foreach(folder ${LOADER_MODULE_FOLDERS})
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(src ${folder_sources})
    if(src MATCHES "/tests/")
      list(APPEND LOADER_TEST_SOURCES ${src})
    else()
      list(APPEND LOADER_SOURCES ${src})
    endif()
  endforeach()
endforeach()

if(LOADER_SOURCES)
  add_library(vorna_loader SHARED ${LOADER_SOURCES})
  target_include_directories(vorna_loader PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vorna_loader PUBLIC vorna_runtime)
  set_target_properties(vorna_loader PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/module-objects)
  # Calls inside the module stay inside it, whatever a module loaded earlier exports.
  target_link_options(vorna_loader PRIVATE -Wl,-Bsymbolic-functions)
  # The loader module file the shell reads from the installation directory.
  vorna_pack_library(TARGET vorna_loader OUTPUT ${VORNA_INSTALL_DIR}/Loading-air.vmod)
endif()

if(LOADER_SOURCES AND LOADER_TEST_SOURCES)
  add_executable(loader_tests ${LOADER_TEST_SOURCES})
  target_link_libraries(loader_tests PRIVATE vorna_loader vorna_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(loader_tests PRIVATE VORNA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             VORNA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(loader_tests PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
endif()
