# Debian's JUCE ships without its bundled zlib, libpng, libjpeg, FLAC and Ogg Vorbis sources: the
# library is built with JUCE_INCLUDE_*_CODE=0 and links the system's copies instead, and JUCE's FFT
# runs on the shared FFTW.
find_package (PkgConfig REQUIRED)
pkg_check_modules (TARNWICK_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg fftw3f)

add_library (tarnwick_system_libraries INTERFACE)
add_library (tarnwick::system_libraries ALIAS tarnwick_system_libraries)
target_link_libraries (tarnwick_system_libraries INTERFACE PkgConfig::TARNWICK_SYSTEM_LIBS)
