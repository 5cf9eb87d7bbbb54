#include "dsp/SharedFftw.h"

#include <juce_dsp/juce_dsp.h>

#include <mutex>

#if JUCE_DSP_USE_SHARED_FFTW
 #include <fftw3.h>
#endif

void SharedFftw::makePlannerThreadSafe()
{
   #if JUCE_DSP_USE_SHARED_FFTW
    // FFTW installs its lock only once, under a lock of its own, so a host or another plug-in that
    // has called this already does no harm; the flag only spares every later engine the call.
    // JUCE opens libfftw3f by its development name at run time, which the loader resolves to the
    // library already loaded for libfftw3f_threads: both reach the same planner.
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
   #endif
}
