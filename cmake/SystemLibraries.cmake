# Debian's JUCE ships without its bundled zlib, libpng, libjpeg, FLAC and Ogg Vorbis sources: the
# library is built with JUCE_INCLUDE_*_CODE=0 and links the system's copies instead, and JUCE's FFT
# runs on the shared FFTW.
find_package (PkgConfig REQUIRED)
pkg_check_modules (TARNWICK_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg fftw3f)

# The engine makes FFTW's planner thread-safe for the whole process (dsp/SharedFftw) with the call
# from FFTW's threads library, which fftw3f.pc does not list: the pthreads build beside the fftw3f
# found above (the OpenMP build's version of the call does nothing).
pkg_get_variable (TARNWICK_FFTW3F_LIBDIR fftw3f libdir)
find_library (TARNWICK_FFTW3F_THREADS NAMES fftw3f_threads PATHS ${TARNWICK_FFTW3F_LIBDIR} NO_DEFAULT_PATH REQUIRED)

add_library (tarnwick_system_libraries INTERFACE)
add_library (tarnwick::system_libraries ALIAS tarnwick_system_libraries)
target_link_libraries (tarnwick_system_libraries INTERFACE ${TARNWICK_FFTW3F_THREADS} PkgConfig::TARNWICK_SYSTEM_LIBS)
