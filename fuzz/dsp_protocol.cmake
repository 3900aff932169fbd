# Fuzz targets of the dsp_protocol decoders.
merovane_fuzz(parse_profile
  SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/parse_profile.cpp
  DEPS dsp_protocol)
