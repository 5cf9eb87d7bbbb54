/*
 * Builds a minimal WAV or AIFF file around an entry's sound data from a layout that
 * IrEntryHeader::check already accepted. rebuild picks the writer by container, and each writer
 * emits its headers from the layout's fields and copies the sound bytes through writeSound. FLAC
 * and Ogg entries yield an empty block.
 */
#include "library/CanonicalEntry.h"

namespace
{
    using IrEntryHeader::Encoding;
    using IrEntryHeader::Layout;

    void writeTag (juce::MemoryOutputStream& out, const char* tag)
    {
        out.write (tag, 4);
    }

    void writeSound (juce::MemoryOutputStream& out, const void* entry, const Layout& layout)
    {
        out.write (static_cast<const char*> (entry) + layout.soundOffset, layout.soundBytes);

        // RIFF and IFF chunks keep even offsets, so an odd-length sound chunk gets one zero pad
        // byte that its declared size does not count.
        if ((layout.soundBytes & 1) != 0)
            out.writeByte (0);
    }

    juce::MemoryBlock wav (const void* entry, const Layout& layout)
    {
        const auto floating = layout.encoding == Encoding::floatLittleEndian;
        const auto frameBytes = (juce::uint32) layout.bytesPerFrame();
        const auto soundBytes = (juce::uint32) layout.soundBytes;
        const auto padded = soundBytes + (soundBytes & 1);

        juce::MemoryOutputStream out;
        writeTag (out, "RIFF");
        // Counts everything after this field: 4 for "WAVE", 8+16 for the fmt chunk, 8 for the data
        // header and the padded sound; 3 sound bytes give 4+24+8+4 = 40.
        out.writeInt ((int) (4 + 8 + 16 + 8 + padded));
        writeTag (out, "WAVE");

        writeTag (out, "fmt ");
        out.writeInt (16);
        out.writeShort ((short) (floating ? 3 : 1));
        out.writeShort ((short) layout.numChannels);
        out.writeInt ((int) layout.sampleRate);
        // Bytes per second, e.g. 48000 Hz with 4-byte stereo 16-bit frames gives 192000.
        out.writeInt ((int) (layout.sampleRate * frameBytes));
        out.writeShort ((short) frameBytes);
        out.writeShort ((short) layout.bitsPerSample);

        writeTag (out, "data");
        out.writeInt ((int) soundBytes);
        writeSound (out, entry, layout);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock aiff (const void* entry, const Layout& layout)
    {
        const char* compression = nullptr;

        switch (layout.encoding)
        {
            case Encoding::integerLittleEndian: compression = "sowt"; break;
            case Encoding::floatBigEndian:      compression = "fl32"; break;
            case Encoding::integerBigEndian:
            case Encoding::floatLittleEndian:   break;
        }

        // An AIFF-C COMM adds the compression type and its name, an empty padded Pascal string.
        const juce::uint32 commBytes = compression != nullptr ? 18 + 4 + 2 : 18;
        const auto soundBytes = (juce::uint32) layout.soundBytes;
        const auto padded = soundBytes + (soundBytes & 1);

        juce::MemoryOutputStream out;
        writeTag (out, "FORM");
        // Holds the form type, the COMM chunk with its header, the SSND header with its offset and
        // block-size fields, and the padded sound; plain AIFF with 10 sound bytes gives
        // 4+26+8+8+10 = 56.
        out.writeIntBigEndian ((int) (4 + 8 + commBytes + 8 + 8 + padded));
        writeTag (out, compression != nullptr ? "AIFC" : "AIFF");

        writeTag (out, "COMM");
        out.writeIntBigEndian ((int) commBytes);
        out.writeShortBigEndian ((short) layout.numChannels);
        out.writeIntBigEndian ((int) layout.numFrames());
        out.writeShortBigEndian ((short) layout.bitsPerSample);
        // The 80-bit rate is copied verbatim from the entry's own COMM, so the file states exactly
        // the rate the check read.
        out.write (static_cast<const char*> (entry) + layout.aiffSampleRateOffset, 10);

        if (compression != nullptr)
        {
            writeTag (out, compression);
            out.writeShort (0);
        }

        writeTag (out, "SSND");
        // Counts the two zero offset and block-size fields plus the unpadded sound, so the sound
        // starts right after them.
        out.writeIntBigEndian ((int) (8 + soundBytes));
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);
        writeSound (out, entry, layout);
        return out.getMemoryBlock();
    }
}

juce::MemoryBlock CanonicalEntry::rebuild (const void* entry, const Layout& layout)
{
    switch (layout.container)
    {
        case IrEntryHeader::Container::wav:  return wav (entry, layout);
        case IrEntryHeader::Container::aiff: return aiff (entry, layout);
        case IrEntryHeader::Container::flac:
        case IrEntryHeader::Container::ogg:  break;
    }

    return {};
}
