#pragma once

#include "common/OggStreams.h"
#include "library/IrEntryHeader.h"
#include "library/IrEntryReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

//==============================================================================
/** Archive entries that once crashed, hung or stalled a host, each built from a valid entry of the
    given audio: a WAV file (or a FLAC or Ogg Vorbis file) as the library stores them, changed in one
    way.
*/
namespace HostileEntries
{
    /** The audio as a whole file of the given JUCE format, 48 kHz, as the library stores an entry. */
    template <typename Format>
    juce::MemoryBlock encodedAs (const juce::AudioBuffer<float>& audio, int bits, int quality = 0)
    {
        juce::MemoryBlock bytes;
        Format format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0,
                                                                                (unsigned int) audio.getNumChannels(), bits, {}, quality));
        jassert (writer != nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        writer.reset();
        return bytes;
    }

    /** A valid WAV entry of the audio, 48 kHz, in 32-bit float or 16/24-bit integers. */
    inline juce::MemoryBlock wavOf (const juce::AudioBuffer<float>& audio, int bits = 32)
    {
        return encodedAs<juce::WavAudioFormat> (audio, bits);
    }

    /** A valid FLAC entry of the audio, 48 kHz; its stream information states the length. */
    inline juce::MemoryBlock flacOf (const juce::AudioBuffer<float>& audio, int bits = 24)
    {
        return encodedAs<juce::FlacAudioFormat> (audio, bits);
    }

    /** A valid Ogg Vorbis entry of the audio, 48 kHz. */
    inline juce::MemoryBlock oggOf (const juce::AudioBuffer<float>& audio)
    {
        return encodedAs<juce::OggVorbisAudioFormat> (audio, 16, 8);
    }

    /** The first channel of the audio alone. */
    inline juce::AudioBuffer<float> mono (const juce::AudioBuffer<float>& audio)
    {
        juce::AudioBuffer<float> one (1, audio.getNumSamples());
        one.copyFrom (0, 0, audio, 0, 0, audio.getNumSamples());
        return one;
    }

    /** The first channel of the audio in both channels. */
    inline juce::AudioBuffer<float> stereo (const juce::AudioBuffer<float>& audio)
    {
        juce::AudioBuffer<float> two (2, audio.getNumSamples());

        for (int c = 0; c < 2; ++c)
            two.copyFrom (c, 0, audio, 0, 0, audio.getNumSamples());

        return two;
    }

    /** An Ogg Vorbis file of two streams one after the other, the first of the first audio at
        48 kHz, the second of the second audio at its own rate: JUCE's reader takes its channel
        count from the first and decodes the second. */
    inline juce::MemoryBlock chainedOggOf (const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second,
                                           double secondRate = 48000.0)
    {
        return OggStreams::chained (oggOf (first), OggStreams::vorbisFile (second, secondRate));
    }

    //==============================================================================
    /** A RIFF chunk: its tag and body. */
    struct Chunk
    {
        std::string tag;
        juce::MemoryBlock body;
    };

    /** The chunks of a RIFF/WAVE file in order. */
    inline std::vector<Chunk> chunksOf (const juce::MemoryBlock& riff)
    {
        std::vector<Chunk> chunks;
        const auto* data = static_cast<const char*> (riff.getData());

        for (size_t pos = 12; pos + 8 <= riff.getSize();)
        {
            const auto length = (size_t) juce::ByteOrder::littleEndianInt (data + pos + 4);
            chunks.push_back ({ std::string (data + pos, 4), juce::MemoryBlock (data + pos + 8, juce::jmin (length, riff.getSize() - pos - 8)) });
            pos += 8 + length + (length & 1);
        }

        return chunks;
    }

    /** A RIFF/WAVE file of the chunks; the last one's pad byte is left out when padLast is false. */
    inline juce::MemoryBlock riffOf (const std::vector<Chunk>& chunks, bool padLast = true)
    {
        juce::MemoryOutputStream body;
        body.write ("WAVE", 4);

        for (size_t i = 0; i < chunks.size(); ++i)
        {
            const auto& chunk = chunks[i];
            body.write (chunk.tag.data(), 4);
            body.writeInt ((int) chunk.body.getSize());
            body << chunk.body;

            if ((chunk.body.getSize() & 1) != 0 && (padLast || i + 1 < chunks.size()))
                body.writeByte (0);
        }

        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        out.writeInt ((int) body.getDataSize());
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    }

    /** The WAV file with the chunk placed before its "data" chunk. */
    inline juce::MemoryBlock withChunkBeforeData (const juce::MemoryBlock& wav, Chunk chunk)
    {
        auto chunks = chunksOf (wav);
        const auto data = std::find_if (chunks.begin(), chunks.end(), [] (const Chunk& c) { return c.tag == "data"; });
        chunks.insert (data, std::move (chunk));
        return riffOf (chunks);
    }

    inline juce::MemoryBlock text (const char* t)                { return juce::MemoryBlock (t, std::strlen (t)); }

    /** "adtl" list holding count sub-chunks of the tag, each of the given length (zeros). */
    inline juce::MemoryBlock associatedDataList (const char* subTag, int count, juce::uint32 subLength)
    {
        juce::MemoryOutputStream out;
        out.write ("adtl", 4);

        for (int i = 0; i < count; ++i)
        {
            out.write (subTag, 4);
            out.writeInt ((int) subLength);
            out.writeRepeatedByte (0, subLength + (subLength & 1));
        }

        return out.getMemoryBlock();
    }

    /** "cue " body with the number of cue points, each 24 bytes. */
    inline juce::MemoryBlock cuePoints (int count)
    {
        juce::MemoryOutputStream out;
        out.writeInt (count);

        for (int i = 0; i < count; ++i)
        {
            out.writeInt (i);                   // identifier
            out.writeInt (i);                   // position
            out.write ("data", 4);
            out.writeInt (0);                   // chunk start
            out.writeInt (0);                   // block start
            out.writeInt (i);                   // sample offset
        }

        return out.getMemoryBlock();
    }

    /** The WAV file with the format tag of its "fmt " chunk replaced. */
    inline juce::MemoryBlock withFormatTag (const juce::MemoryBlock& wav, juce::uint16 tag)
    {
        auto chunks = chunksOf (wav);

        for (auto& c : chunks)
        {
            if (c.tag == "fmt ")
            {
                c.body[0] = (char) (tag & 0xff);
                c.body[1] = (char) (tag >> 8);
            }
        }

        return riffOf (chunks);
    }

    /** The FLAC file with the 36-bit sample count of its stream information replaced (0 means
        "unknown"). */
    inline juce::MemoryBlock withSampleCount (juce::MemoryBlock flac, juce::uint64 count)
    {
        jassert (flac.getSize() > 26 && std::memcmp (flac.getData(), "fLaC", 4) == 0);
        flac[21] = (char) ((flac[21] & 0xf0) | (int) ((count >> 32) & 0x0f));

        for (size_t i = 22; i < 26; ++i)
            flac[i] = (char) ((count >> (8 * (25 - i))) & 0xff);

        return flac;
    }

    /** The WAV file grown to exactly the given size by a "JUNK" chunk after its "data" chunk,
        whose pad byte is left out when its length is odd. */
    inline juce::MemoryBlock grownTo (const juce::MemoryBlock& wav, size_t totalBytes)
    {
        jassert (totalBytes >= wav.getSize() + 8);
        juce::MemoryBlock junk;
        junk.setSize (totalBytes - wav.getSize() - 8, true);

        auto chunks = chunksOf (wav);
        chunks.push_back ({ "JUNK", junk });
        auto grown = riffOf (chunks, false);
        jassert (grown.getSize() == totalBytes);
        return grown;
    }

    //==============================================================================
    /** One hostile shape: how to build it from the entry's audio, and whether a decode plays it
        (the audio comes out unchanged) or refuses it. */
    struct Shape
    {
        const char* name;
        std::function<juce::MemoryBlock (const juce::AudioBuffer<float>&)> build;
        bool plays;
        float tolerance = 1.0e-6f;    // how far the played audio may be from the original
    };

    inline std::vector<Shape> shapes()
    {
        using Audio = juce::AudioBuffer<float>;

        return {
            { "valid WAV",
              [] (const Audio& a) { return wavOf (a); }, true },

            // JUCE's XML parser follows the entities until the stack runs out.
            { "iXML holding a recursive entity",
              [] (const Audio& a)
              {
                  return withChunkBeforeData (wavOf (a), { "iXML", text ("<!DOCTYPE BWFXML [<!ENTITY a \"x&a;\">]><BWFXML v=\"&a;\"/>") });
              }, true },

            // JUCE's XML parser never leaves a processing instruction that text follows.
            { "axml with a processing instruction followed by text",
              [] (const Audio& a) { return withChunkBeforeData (wavOf (a), { "axml", text ("<ebuCoreMain><?x?>b</ebuCoreMain>") }); }, true },

            // The list's end lies one byte past the entry, which the label walk never reaches.
            { "odd-length LIST/adtl ending the entry without its pad byte",
              [] (const Audio& a)
              {
                  auto list = associatedDataList ("labl", 1, 5);
                  list.setSize (list.getSize() - 1);    // the label's own pad byte, too

                  auto chunks = chunksOf (wavOf (a));
                  chunks.push_back ({ "LIST", list });
                  return riffOf (chunks, false);
              }, true },

            // A sub-chunk of length 0 makes JUCE read the rest of the entry as its text, once per
            // sub-chunk: time and memory grow with the square of the entry's size.
            { "zero-length labl sub-chunks",
              [] (const Audio& a) { return withChunkBeforeData (wavOf (a), { "LIST", associatedDataList ("labl", 24000, 0) }); }, true },
            { "zero-length note sub-chunks",
              [] (const Audio& a) { return withChunkBeforeData (wavOf (a), { "LIST", associatedDataList ("note", 24000, 0) }); }, true },
            { "zero-length ltxt sub-chunks",
              [] (const Audio& a) { return withChunkBeforeData (wavOf (a), { "LIST", associatedDataList ("ltxt", 24000, 0) }); }, true },

            { "8000 cue points",
              [] (const Audio& a) { return withChunkBeforeData (wavOf (a), { "cue ", cuePoints (8000) }); }, true },

            // Far larger than any impulse response.
            { "170,000 cue points",
              [] (const Audio& a) { return withChunkBeforeData (wavOf (a), { "cue ", cuePoints (170000) }); }, false },

            // JUCE's WAV reader hands a Vorbis format tag to the Ogg reader, and a reader that
            // refuses a RIFF used to be followed by the FLAC and Ogg readers on the same bytes.
            { "RIFF with a Vorbis format tag",
              [] (const Audio& a) { return withFormatTag (wavOf (a, 16), 0x674f); }, false },
            { "RIFF with an ADPCM format tag",
              [] (const Audio& a) { return withFormatTag (wavOf (a, 16), 0x0002); }, false },

            { "valid FLAC",
              [] (const Audio& a) { return flacOf (a); }, true },

            { "valid Ogg Vorbis",
              [] (const Audio& a) { return oggOf (a); }, true, 0.02f },
            { "valid stereo Ogg Vorbis",
              [] (const Audio& a) { return oggOf (stereo (a)); }, true, 0.02f },

            // JUCE's Ogg reader takes the channel count of the first logical stream and decodes
            // the ones after it too: a mono stream after a stereo one is read past libvorbis's
            // channel array, which took a host down. Any second stream is refused.
            { "chained Ogg Vorbis, stereo then mono",
              [] (const Audio& a) { return chainedOggOf (stereo (a), mono (a)); }, false },
            { "chained Ogg Vorbis, mono then stereo",
              [] (const Audio& a) { return chainedOggOf (mono (a), stereo (a)); }, false },
            { "chained Ogg Vorbis, mono at 48 kHz then at 44.1 kHz",
              [] (const Audio& a) { return chainedOggOf (mono (a), mono (a), 44100.0); }, false },
            { "chained Ogg Vorbis, two mono streams alike",
              [] (const Audio& a) { return chainedOggOf (mono (a), mono (a)); }, false },
            { "multiplexed Ogg Vorbis, stereo and mono",
              [] (const Audio& a) { return OggStreams::multiplexed (oggOf (stereo (a)), oggOf (mono (a))); }, false },

            // A second stream inside the last page: libogg drops a page whose checksum fails and
            // finds the pages inside it, and libvorbisfile's search for the last page and its
            // seeks start from inside pages.
            { "Ogg Vorbis hiding a mono stream in a page with a broken checksum",
              [] (const Audio& a) { return OggStreams::withHiddenStream (oggOf (stereo (a)), oggOf (mono (a)), false); }, false },
            { "Ogg Vorbis hiding a mono stream in a page",
              [] (const Audio& a) { return OggStreams::withHiddenStream (oggOf (stereo (a)), oggOf (mono (a)), true); }, false },

            // JUCE's FLAC reader decodes a stream of unknown length whole to count it.
            { "FLAC without a sample count",
              [] (const Audio& a) { return withSampleCount (flacOf (a), 0); }, false },
            { "FLAC stating more samples than any response holds",
              [] (const Audio& a) { return withSampleCount (flacOf (a), IrEntryHeader::maximumFrames + 1); }, false },

            // The size limit bounds what any entry can make a decode do; one of that size still
            // plays, one a byte larger is refused before its header is looked at.
            { "entry grown to the size limit",
              [] (const Audio& a) { return grownTo (wavOf (a), (size_t) IrEntryReader::maximumEntryBytes); }, true },
            { "entry one byte past the size limit",
              [] (const Audio& a) { return grownTo (wavOf (a), (size_t) IrEntryReader::maximumEntryBytes + 1); }, false },
        };
    }
}
