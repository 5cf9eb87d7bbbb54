#include "dsp/AudioBlockScope.h"

namespace
{
    // Initial-exec: the flag sits in the thread's static TLS block, so a thread's first access
    // never goes through the dynamic TLS path, which may allocate when the plug-in is a loaded
    // module and the host's audio thread touches the flag for the first time.
   #if defined (__GNUC__) || defined (__clang__)
    thread_local bool inAudioBlock __attribute__ ((tls_model ("initial-exec"))) = false;
   #else
    thread_local bool inAudioBlock = false;
   #endif
}

AudioBlockScope::AudioBlockScope() noexcept : wasActive (inAudioBlock)
{
    inAudioBlock = true;
}

AudioBlockScope::~AudioBlockScope() noexcept
{
    inAudioBlock = wasActive;
}

bool AudioBlockScope::isActive() noexcept
{
    return inAudioBlock;
}
