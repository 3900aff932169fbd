# Fuzz targets for the unit's device records: settings block, connect summary,
# telemetry frame, upgrade status, flash dump checks and the loader image.
set(dsp_protocol_record_targets
    fuzz_global_settings
    fuzz_connect_summary
    fuzz_telemetry_frame
    fuzz_upgrade_status
    fuzz_loader_image
    fuzz_flash_dump)
foreach(target ${dsp_protocol_record_targets})
  merovane_fuzz(${target} SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/${target}.cpp" DEPS dsp_protocol)
endforeach()
