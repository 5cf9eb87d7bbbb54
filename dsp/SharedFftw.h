#pragma once

//==============================================================================
/** JUCE's FFT, and with it every juce::dsp::Convolution, plans its transforms on the process's
    shared libfftw3f, whose planner keeps global state (its table of solved problems, its twiddle
    cache). JUCE keeps its own FFTs from planning at the same time with a lock inside this binary,
    which a host or another plug-in planning on the same library knows nothing of: planning beside
    them corrupts the planner and crashes the host. FFTW's own lock around every plan creation and
    destruction keeps all of them apart.
*/
namespace SharedFftw
{
    /** Makes FFTW take its own lock around every plan creation and destruction in the process,
        for the first caller; later calls do nothing. Must run before this binary plans anything,
        and the earlier the better: a plan another thread has already begun when the lock is
        installed is not covered. Any thread but the audio thread. */
    void makePlannerThreadSafe();
}
