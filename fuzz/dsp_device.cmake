# Fuzz targets of the device layer: the replies it decodes itself at open, and
# the reads of calibration, calibration mode, signal generator and settings
# page answered by an emulated unit with the input's bytes.
if(TARGET dsp_device)
  merovane_fuzz(dsp_device_open_replies
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/dsp_device_open_replies.cpp"
    DEPS dsp_device)
endif()
if(TARGET dsp_device_emulator)
  merovane_fuzz(dsp_device_unit_replies
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/dsp_device_unit_replies.cpp"
    DEPS dsp_device_emulator)
endif()
# The settings page's raw bytes at every page length, and the checks of the
# carried firmware images.
if(TARGET dsp_device)
  merovane_fuzz(dsp_device_settings_page
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/dsp_device_settings_page.cpp"
    DEPS dsp_device)
  merovane_fuzz(dsp_device_firmware_bundle
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/dsp_device_firmware_bundle.cpp"
    DEPS dsp_device)
endif()
# The open's questions, telemetry polls and upgrade-status polls in sequence,
# with the unit's answers changed transfer by transfer.
if(TARGET dsp_device_emulator)
  merovane_fuzz(dsp_device_reply_sequences
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/dsp_device_reply_sequences.cpp"
    DEPS dsp_device_emulator)
endif()
