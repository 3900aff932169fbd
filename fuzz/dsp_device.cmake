# Fuzz targets of the device layer: the replies it decodes itself at open.
if(TARGET dsp_device)
  merovane_fuzz(dsp_device_open_replies
    SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/dsp_device_open_replies.cpp"
    DEPS dsp_device)
endif()
