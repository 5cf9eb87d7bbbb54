#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

//==============================================================================
/** The check an archive entry passes before any of JUCE's audio format readers is built on it.

    JUCE's readers believe their headers and parse every chunk they know: a WAV or AIFF that
    declares thousands of channels keeps a decode busy for minutes, an AIFF whose sound data comes
    before a format chunk of 0 bits per sample divides by zero, marker, cue and label chunks are
    walked record by record, and XML chunks go through a parser that follows entities. An impulse
    response is one or two channels of a few thousand samples, so an entry is accepted only when its
    header says so plainly:

    - WAV ("RIFF"/"WAVE"), AIFF or AIFF-C ("FORM"/"AIFF"/"AIFC"), FLAC ("fLaC") or Ogg Vorbis
      ("OggS"); anything else is refused;
    - 1 or 2 channels and a sample rate from 1 Hz to 1 MHz;
    - for WAV: integer samples of 8, 16, 24 or 32 bits or 32-bit floating point, plain or in the
      extensible format;
    - for AIFF: integer samples of 8, 16, 24 or 32 bits, big-endian or (AIFF-C "sowt")
      little-endian, or 32-bit floating point (AIFF-C "fl32");
    - for WAV and AIFF: every chunk inside the entry and inside its container (the pad byte of an
      odd-sized last chunk may be missing), exactly one format chunk ("fmt " or "COMM") placed
      before exactly one sound chunk ("data" or "SSND"), and the sound data the format declares
      inside the entry; for AIFF no more than a few hundred marker and comment records in all,
      each counted record fitting its chunk;
    - for FLAC: a stream information block that states the number of samples, from 1 to
      maximumFrames;
    - for Ogg: one logical Vorbis stream and nothing else. Every byte belongs to a whole page of
      version 0 whose checksum matches, the pages are numbered in sequence and all of one serial
      number, the first page alone begins the stream and holds the identification header alone,
      the last page alone ends it, the comment and setup headers follow and no other header
      packet does, and no capture pattern lies inside a page. JUCE's reader takes the channel
      count of the first stream and decodes any stream after it, so a chained or multiplexed file
      with fewer channels later is read past its channel array.

    Only the format and sound chunks of an accepted WAV or AIFF entry are ever decoded: the reader
    gets a file rebuilt from them (CanonicalEntry), so no other chunk reaches JUCE.

    Any thread; reads only the bytes it is given.
*/
namespace IrEntryHeader
{
    enum class Container { wav, aiff, flac, ogg };

    /** How the samples of an accepted WAV or AIFF entry are stored. */
    enum class Encoding
    {
        integerLittleEndian,    // WAV integer samples (8-bit ones unsigned), AIFF-C "sowt"
        integerBigEndian,       // AIFF, AIFF-C "NONE" and "twos"
        floatLittleEndian,      // WAV floating point
        floatBigEndian          // AIFF-C "fl32"
    };

    /** What the check found in an accepted entry. For FLAC and Ogg only the container, channels
        and sample rate are set. */
    struct Layout
    {
        Container container = Container::wav;
        Encoding encoding = Encoding::integerLittleEndian;
        unsigned int numChannels = 0, bitsPerSample = 0;
        uint32_t sampleRate = 0;

        /** AIFF: the 10 bytes of the sample rate as the COMM chunk holds it. */
        size_t aiffSampleRateOffset = 0;

        /** WAV and AIFF: where the sound data lies in the entry, whole frames only. */
        size_t soundOffset = 0, soundBytes = 0;

        size_t bytesPerFrame() const noexcept  { return (size_t) numChannels * bitsPerSample / 8; }
        uint64_t numFrames() const noexcept    { return bytesPerFrame() > 0 ? soundBytes / bytesPerFrame() : 0; }
    };

    /** The layout of an entry whose bytes may be decoded, or nothing when the entry is refused. */
    std::optional<Layout> check (const void* data, size_t numBytes);

    /** True when check() accepts the entry. */
    bool isAcceptable (const void* data, size_t numBytes);

    inline constexpr unsigned int maximumSampleRate = 1000000;
    inline constexpr unsigned int maximumMarkerRecords = 256;

    /** A longer stream is no impulse response; this also bounds what a FLAC decode may do. */
    inline constexpr uint64_t maximumFrames = 1u << 20;
}
