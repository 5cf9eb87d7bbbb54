#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/** Decodes the first channel of a FLAC entry with libFLAC, straight from memory.

    JUCE's FLAC reader is not used: it shifts negative samples left (undefined behaviour, which the
    sanitizer builds stop at on any real stream), and it decodes a stream of unknown length whole
    to count it. This decoder asks libFLAC for one frame at a time and stops as soon as it has the
    samples it wants, the stream ends or a frame brings nothing new, so its work is bounded by the
    size of the entry and the number of samples asked for.

    Any thread; reads only the bytes it is given.
*/
namespace FlacEntryDecoder
{
    /** True when the stream's information block gives 1 or 2 channels and a sample count from 1
        to the given maximum; the buffer then has one channel of maxSamples samples: the stream's
        first channel from sample 0 (as far as its frames decode), then zeros. False, with the
        buffer untouched, for anything else. */
    bool decode (const void* data, size_t numBytes, juce::uint64 maximumFrames,
                 juce::AudioBuffer<float>& destination, int maxSamples);
}
