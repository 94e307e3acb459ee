# Signed code modules.
#
# Every module the build makes is signed with one key, and the installation directory's
# trusted-keys/ folder holds its public half and nothing else, so an installation trusts
# exactly the key its modules were signed with:
# - a release key given with -DVORNA_SIGNING_KEY=FILE (an Ed25519 private key in PEM, kept
#   outside the tree; only its public half enters the build), trusted as release.pem;
# - otherwise a development key generated once per build tree with the openssl command
#   (build/keys/, never committed), trusted as dev.pem.
#
#   vorna_add_code_module(NAME <target> SOURCES <files...> OUTPUT <file>
#                         [FORMAT plain|scrambled|md5header|md5header-scrambled]
#                         [MD5_NAME <8 hex digits>] [LINK <libraries...>])
#
# builds <target> as a loadable library linked to vorna_runtime and packs it with
# tools/modpack into <file>; the target <target>_pack makes the file and is built by ALL.

find_program(VORNA_OPENSSL openssl REQUIRED)
set(VORNA_SIGNING_KEY "" CACHE FILEPATH
    "Ed25519 private key (PEM) that signs the code modules; empty: a development key of the build tree")

set(VORNA_KEY_DIR ${CMAKE_BINARY_DIR}/keys)
set(VORNA_TRUSTED_KEY_DIR ${CMAKE_BINARY_DIR}/app/share/vorna/trusted-keys)

if(VORNA_SIGNING_KEY)
  get_filename_component(VORNA_SIGNING_PRIVATE_KEY ${VORNA_SIGNING_KEY} ABSOLUTE)
  if(NOT EXISTS ${VORNA_SIGNING_PRIVATE_KEY})
    message(FATAL_ERROR "VORNA_SIGNING_KEY: no such file: ${VORNA_SIGNING_KEY}")
  endif()
  set(VORNA_SIGNING_KEY_KIND release)
else()
  set(VORNA_SIGNING_PRIVATE_KEY ${VORNA_KEY_DIR}/dev-private.pem)
  set(VORNA_SIGNING_KEY_KIND dev)
  add_custom_command(
    OUTPUT ${VORNA_SIGNING_PRIVATE_KEY}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORNA_KEY_DIR}
    COMMAND ${VORNA_OPENSSL} genpkey -algorithm ed25519 -out ${VORNA_SIGNING_PRIVATE_KEY}
    COMMENT "Generating the development signing key"
    VERBATIM)
endif()
message(STATUS "code modules are signed with the ${VORNA_SIGNING_KEY_KIND} key ${VORNA_SIGNING_PRIVATE_KEY}")

set(VORNA_SIGNING_PUBLIC_KEY ${VORNA_KEY_DIR}/${VORNA_SIGNING_KEY_KIND}-public.pem)
set(VORNA_TRUSTED_KEY_FILE ${VORNA_TRUSTED_KEY_DIR}/${VORNA_SIGNING_KEY_KIND}.pem)
add_custom_command(
  OUTPUT ${VORNA_SIGNING_PUBLIC_KEY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORNA_KEY_DIR}
  COMMAND ${VORNA_OPENSSL} pkey -in ${VORNA_SIGNING_PRIVATE_KEY} -pubout -out ${VORNA_SIGNING_PUBLIC_KEY}
  DEPENDS ${VORNA_SIGNING_PRIVATE_KEY}
  VERBATIM)
# The folder is made anew, so a key the build no longer signs with is trusted no more.
add_custom_command(
  OUTPUT ${VORNA_TRUSTED_KEY_FILE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VORNA_TRUSTED_KEY_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VORNA_TRUSTED_KEY_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${VORNA_SIGNING_PUBLIC_KEY} ${VORNA_TRUSTED_KEY_FILE}
  DEPENDS ${VORNA_SIGNING_PUBLIC_KEY}
  VERBATIM)
add_custom_target(vorna_signing_key ALL DEPENDS ${VORNA_SIGNING_PRIVATE_KEY} ${VORNA_TRUSTED_KEY_FILE})

# Symbols beyond the dynamic ones and debug sections only make a module larger to fetch,
# inflate, check and map; the unstripped library stays in the build tree for debuggers.
# Sets <input_var> to the file to pack and <step_var> to the command that makes it.
function(vorna_strip_for_packing target input_var step_var)
  if(CMAKE_STRIP)
    set(stripped ${CMAKE_CURRENT_BINARY_DIR}/${target}.stripped.so)
    set(${input_var} ${stripped} PARENT_SCOPE)
    set(${step_var} COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${stripped} $<TARGET_FILE:${target}> PARENT_SCOPE)
  else()
    set(${input_var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    set(${step_var} "" PARENT_SCOPE)
  endif()
endfunction()

function(vorna_add_code_module)
  cmake_parse_arguments(PARSE_ARGV 0 M "" "NAME;OUTPUT;FORMAT;MD5_NAME" "SOURCES;LINK")
  if(NOT M_NAME OR NOT M_SOURCES OR NOT M_OUTPUT)
    message(FATAL_ERROR "vorna_add_code_module needs NAME, SOURCES and OUTPUT")
  endif()
  if(NOT M_FORMAT)
    set(M_FORMAT plain)
  endif()
  add_library(${M_NAME} MODULE ${M_SOURCES})
  target_link_libraries(${M_NAME} PRIVATE vorna_runtime ${M_LINK})
  # A module's calls to its own functions stay inside it even when an earlier module in
  # the shared space exports the same names; its data still binds to the first definition.
  target_link_options(${M_NAME} PRIVATE -Wl,-Bsymbolic-functions)
  set_target_properties(${M_NAME} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY
                                                       ${CMAKE_CURRENT_BINARY_DIR}/module-objects)
  set(md5_args)
  if(M_MD5_NAME)
    set(md5_args --md5-name ${M_MD5_NAME})
  endif()
  get_filename_component(out_dir ${M_OUTPUT} DIRECTORY)
  vorna_strip_for_packing(${M_NAME} packed_input strip_step)
  add_custom_command(
    OUTPUT ${M_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    ${strip_step}
    COMMAND modpack --key ${VORNA_SIGNING_PRIVATE_KEY} --input ${packed_input} --output ${M_OUTPUT}
            --format ${M_FORMAT} ${md5_args}
    DEPENDS ${M_NAME} modpack ${VORNA_SIGNING_PRIVATE_KEY}
    COMMENT "Signing code module ${M_OUTPUT}"
    VERBATIM)
  add_custom_target(${M_NAME}_pack ALL DEPENDS ${M_OUTPUT})
  add_dependencies(${M_NAME}_pack vorna_signing_key)
endfunction()

# Packs an existing shared library target into a signed module file, so a library that
# tests link directly and the module the runtime loads from bytes are one build.
#
#   vorna_pack_library(TARGET <library target> OUTPUT <file> [FORMAT ...])
function(vorna_pack_library)
  cmake_parse_arguments(PARSE_ARGV 0 P "" "TARGET;OUTPUT;FORMAT" "")
  if(NOT P_FORMAT)
    set(P_FORMAT plain)
  endif()
  get_filename_component(out_dir ${P_OUTPUT} DIRECTORY)
  vorna_strip_for_packing(${P_TARGET} packed_input strip_step)
  add_custom_command(
    OUTPUT ${P_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    ${strip_step}
    COMMAND modpack --key ${VORNA_SIGNING_PRIVATE_KEY} --input ${packed_input} --output ${P_OUTPUT}
            --format ${P_FORMAT}
    DEPENDS ${P_TARGET} modpack ${VORNA_SIGNING_PRIVATE_KEY}
    COMMENT "Signing code module ${P_OUTPUT}"
    VERBATIM)
  add_custom_target(${P_TARGET}_pack ALL DEPENDS ${P_OUTPUT})
  add_dependencies(${P_TARGET}_pack vorna_signing_key)
endfunction()
