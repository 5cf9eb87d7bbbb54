#include "dsp/AudioBlockScope.h"

namespace
{
    thread_local bool inAudioBlock = false;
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
