# Fuzz targets for the unit's device records: settings block, connect summary,
# telemetry frame, upgrade status, calibration record, flash dump checks, the
# loader image, USB serial strings and the profile builder on profiles made
# from the input.
set(dsp_protocol_record_targets
    fuzz_global_settings
    fuzz_connect_summary
    fuzz_telemetry_frame
    fuzz_upgrade_status
    fuzz_calibration_data
    fuzz_loader_image
    fuzz_flash_dump
    fuzz_serial_number
    fuzz_profile_builder)
foreach(target ${dsp_protocol_record_targets})
  merovane_fuzz(${target} SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/${target}.cpp" DEPS dsp_protocol)
endforeach()
