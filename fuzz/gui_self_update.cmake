# The rest of the update service's input: version texts, URLs, the reply
# texts' character sets and white space, and the manifest signature checked
# against libsodium's verdict.
if(TARGET merovane_core)
  foreach(target gui_parse_version gui_url gui_self_update_text)
    merovane_fuzz(${target} SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/${target}.cpp" DEPS merovane_core)
  endforeach()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FUZZ_SODIUM REQUIRED IMPORTED_TARGET libsodium)
  merovane_fuzz(gui_manifest_signature
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui_manifest_signature.cpp"
    DEPS merovane_core PkgConfig::FUZZ_SODIUM)
endif()
