#pragma once

#include <cstddef>

//==============================================================================
/** The check an archive entry passes before any of JUCE's audio format readers is built on it.

    JUCE's readers believe their headers: a WAV or AIFF that declares thousands of channels keeps a
    decode busy for minutes, an AIFF whose sound data comes before a format chunk of 0 bits per
    sample divides by zero, and an AIFF marker chunk that claims tens of thousands of cue points is
    walked in the reader's constructor. An impulse response is one or two channels of a few
    thousand samples, so an entry is accepted only when its header says so plainly:

    - WAV ("RIFF"/"WAVE"), AIFF or AIFF-C ("FORM"/"AIFF"/"AIFC"), FLAC ("fLaC") or Ogg Vorbis
      ("OggS"); anything else is refused;
    - 1 or 2 channels, a sample rate from 1 Hz to 1 MHz, and for WAV and AIFF 8, 16, 24 or 32 bits
      per sample;
    - for WAV and AIFF: every chunk inside the entry and inside its container, exactly one format
      chunk ("fmt " or "COMM") placed before exactly one sound chunk ("data" or "SSND"), and the
      sound data the format declares inside the entry; for AIFF no more than a few hundred marker
      and comment records in all, each counted record fitting its chunk.

    Any thread; reads only the bytes it is given.
*/
namespace IrEntryHeader
{
    /** True when the entry's bytes may be handed to JUCE's basic audio formats. */
    bool isAcceptable (const void* data, size_t numBytes);

    inline constexpr unsigned int maximumSampleRate = 1000000;
    inline constexpr unsigned int maximumMarkerRecords = 256;
}
