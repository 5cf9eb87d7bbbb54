/*
 * Tests that the impulse-response entry decoder plays ordinary WAV, AIFF, AIFF-C, Ogg Vorbis and
 * FLAC entries and refuses damaged or implausible ones without touching the caller's buffer.
 * Byte-level builders (Writer, Wav, Aiff and the Ogg page helpers) produce each entry shape, and
 * entryCases pairs every shape with whether it should decode. Each set is checked twice: directly
 * through IrEntryHeader::isAcceptable and IrEntryReader::decode, then after
 * writeEntriesOfCabinet18 stores the entries in an archive, one per position, and the engine's
 * reader loads them back. A sentinel buffer shows that a refused entry left the buffer alone, and
 * decoded audio is compared sample by sample with its source or with JUCE's own reader.
 */
#include "LibraryFixtures.h"
#include "common/HostileEntries.h"

#include "library/IrEntryHeader.h"
#include "library/IrEntryReader.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using LibraryFixtures::isSentinel;
    using LibraryFixtures::sentinel;

    //==============================================================================
    // Entry headers written byte by byte, so that a test can say anything a damaged file says.
    struct Writer
    {
        // Every builder call appends to this stream and returns *this, so a header reads as one
        // chain of calls in file order.
        juce::MemoryOutputStream out;

        Writer& tag (const char* t)   { out.write (t, 4); return *this; }
        // JUCE's writeInt and writeShort write little-endian and the Int/Short BigEndian variants
        // big-endian; the casts keep the bit pattern of values above the signed range.
        Writer& le32 (juce::uint32 v) { out.writeInt ((int) v); return *this; }
        Writer& le16 (int v)          { out.writeShort ((short) v); return *this; }
        Writer& be32 (juce::uint32 v) { out.writeIntBigEndian ((int) v); return *this; }
        Writer& be16 (int v)          { out.writeShortBigEndian ((short) v); return *this; }
        Writer& zeros (size_t n)      { out.writeRepeatedByte (0, n); return *this; }

        // The 80-bit extended number AIFF keeps its sample rate in.
        Writer& extended (juce::uint32 rate)
        {
            // A zero rate has no set bit, so the normalising loop below would never end; ten zero
            // bytes encode zero instead.
            if (rate == 0)
                return zeros (10);

            // Shifts the rate until its top bit is set, counting the exponent down once per shift.
            // For 48000, whose highest set bit is bit 15, sixteen shifts leave exponent 15,
            // written as the biased 16383 + 15 = 16398, then the shifted rate as the high mantissa
            // word and zero as the low one.
            int exponent = 31;

            while ((rate & 0x80000000u) == 0)
            {
                rate <<= 1;
                --exponent;
            }

            return be16 (16383 + exponent).be32 (rate).be32 (0);
        }

        juce::MemoryBlock block() { return out.getMemoryBlock(); }
    };

    // A valid mono, 16-bit, 48 kHz PCM WAV of 64 frames by default; each case changes one or two
    // fields to get a damaged shape.
    struct Wav
    {
        int channels = 1, bits = 16;
        juce::uint32 rate = 48000, frames = 64;
        bool formatFirst = true;
        juce::int64 declaredDataBytes = -1;   // -1: the real size
        int formatTag = 1;                    // 0xfffe: extensible, with subFormat
        juce::uint32 subFormat = 1;

        juce::MemoryBlock build() const
        {
            // Frames times bytes per frame, at least one byte per frame so that 0 channels or 0
            // bits still leave sample bytes: 64 × 2 = 128 by default, 64 × 1 = 64 for 0 channels.
            const auto dataBytes = (juce::uint32) (frames * (juce::uint32) juce::jmax (1, channels * bits / 8));
            const auto extensible = formatTag == 0xfffe;
            Writer format, data, w;
            // The fmt chunk is 16 bytes, or 40 when extensible (16 plus a 2-byte extension size
            // plus a 22-byte extension). Byte rate and block align follow from channels × bits /
            // 8, e.g. 6 and 288000 for stereo 24-bit at 48 kHz.
            format.tag ("fmt ").le32 (extensible ? 40 : 16).le16 (formatTag).le16 (channels).le32 (rate)
                  .le32 (rate * (juce::uint32) (channels * bits / 8)).le16 (channels * bits / 8).le16 (bits);

            if (extensible)
            {
                // Extension size 22, valid bits, a zero channel mask, then the subFormat number as
                // the first four of the sixteen sub-format bytes, followed by the fixed twelve.
                format.le16 (22).le16 (bits).le32 (0).le32 (subFormat);
                format.out.write ("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);
            }

            // The declared size may be set to lie, while the sample bytes actually written always
            // stay dataBytes long.
            data.tag ("data").le32 (declaredDataBytes < 0 ? dataBytes : (juce::uint32) declaredDataBytes).zeros (dataBytes);

            auto f = format.block(), d = data.block();
            // The RIFF size counts the "WAVE" tag plus both chunks, whichever order they are
            // written in.
            w.tag ("RIFF").le32 ((juce::uint32) (4 + f.getSize() + d.getSize())).tag ("WAVE");
            w.out << (formatFirst ? f : d) << (formatFirst ? d : f);
            return w.block();
        }
    };

    // A valid mono, 16-bit, 48 kHz AIFF by default. frames is what COMM claims and dataFrames what
    // SSND holds, so the two can be made to disagree.
    struct Aiff
    {
        int channels = 1, bits = 16;
        juce::uint32 rate = 48000, frames = 64, dataFrames = 64;
        bool soundFirst = false;
        int markers = -1;               // a marker chunk claiming this many markers
        juce::uint32 markerChunkBytes = 2;
        const char* compression = nullptr;  // AIFF-C: the COMM chunk names it

        juce::MemoryBlock build() const
        {
            Writer comm, ssnd, mark, w;
            // COMM is 18 bytes, or 24 for AIFF-C, which adds the four-byte compression type and an
            // empty two-byte name.
            comm.tag ("COMM").be32 (compression != nullptr ? 24 : 18).be16 (channels).be32 (frames).be16 (bits).extended (rate);

            if (compression != nullptr)
                comm.tag (compression).zeros (2);

            const auto dataBytes = dataFrames * (juce::uint32) juce::jmax (1, channels * bits / 8);
            // The SSND size counts its 8 bytes of offset and block-size fields plus the samples.
            ssnd.tag ("SSND").be32 (8 + dataBytes).be32 (0).be32 (0).zeros (dataBytes);

            // A negative count writes no MARK chunk at all. markerChunkBytes includes the 2-byte
            // count, so 18 leaves 16 bytes of marker data; a claim that cannot fit that room is
            // one of the refused shapes.
            if (markers >= 0)
                mark.tag ("MARK").be32 (markerChunkBytes).be16 (markers).zeros (markerChunkBytes - 2);

            auto c = comm.block(), s = ssnd.block(), m = mark.block();
            // The FORM size counts the type tag and every chunk; an absent MARK chunk is an empty
            // block and adds nothing.
            w.tag ("FORM").be32 ((juce::uint32) (4 + c.getSize() + s.getSize() + m.getSize())).tag (compression != nullptr ? "AIFC" : "AIFF");
            // MARK, when present, always comes first; soundFirst puts SSND ahead of COMM.
            w.out << m << (soundFirst ? s : c) << (soundFirst ? c : s);
            return w.block();
        }
    };

    //==============================================================================
    // Ogg Vorbis entries of a short tone, changed page by page; a changed page gets its checksum
    // again unless the change is to the checksum.
    using Pages = std::vector<juce::MemoryBlock>;

    // 600 samples per channel of a decaying sine whose frequency rises with the channel index, so
    // channels differ.
    juce::MemoryBlock oggTone (int channels)
    {
        juce::AudioBuffer<float> audio (channels, 600);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, (float) (0.5 * std::exp (-i / 150.0) * std::sin (0.07 * (c + 1) * i)));

        return HostileEntries::oggOf (audio);
    }

    // The edit works on the page list of a mono tone; the pages are joined back in list order
    // afterwards.
    juce::MemoryBlock oggPages (std::function<void (Pages&)> change)
    {
        auto pages = OggStreams::pagesOf (oggTone (1));
        change (pages);
        return OggStreams::joined (pages);
    }

    juce::uint32 serialOf (const Pages& pages)
    {
        // An Ogg page header holds its stream serial number little-endian at byte 14, after the
        // capture pattern, version, flags and granule position.
        return (juce::uint32) juce::ByteOrder::littleEndianInt (static_cast<const char*> (pages[0].getData()) + 14);
    }

    void changeByte (juce::MemoryBlock& page, size_t index, int value)
    {
        // Editing a byte and then recomputing the checksum leaves the page faulty only in the
        // edited field, so the checksum test is not what refuses it.
        page[index] = (char) value;
        page = OggStreams::withChecksum (page);
    }

    /** The page inserted after the headers, all pages numbered again. */
    void insertAfterHeaders (Pages& pages, const juce::MemoryBlock& page)
    {
        // Inserted just before the first audio page, then renumbered so that page sequence numbers
        // stay consecutive and only the inserted content is wrong.
        pages.insert (pages.begin() + (std::ptrdiff_t) OggStreams::headerPageCount (pages), page);
        pages = OggStreams::renumbered (std::move (pages));
    }

    juce::MemoryBlock packet (const char* bytes, size_t size) { return juce::MemoryBlock (bytes, size); }

    //==============================================================================
    struct EntryCase
    {
        const char* name;
        juce::MemoryBlock bytes;
        // Whether both the header check and the full decode must accept the bytes.
        bool decodes;
    };

    std::vector<EntryCase> entryCases()
    {
        // Each helper starts from the valid defaults, applies one lambda and builds, so every case
        // differs from a valid entry only in what its lambda sets.
        auto wav = [] (auto change) { Wav w; change (w); return w.build(); };
        auto aiff = [] (auto change) { Aiff a; change (a); return a.build(); };

        // The first nine cases are valid WAV, AIFF and AIFF-C variants, and the two Ogg tones are
        // the only other valid entries. The rest cover unsupported encodings, implausible channel,
        // bit or rate values, chunks out of order, sizes beyond the data, truncation, wrong magic
        // and Ogg streams broken at page level.
        return {
            { "WAV mono 16 bit",                   Wav().build(),                                                   true },
            { "WAV stereo 24 bit",                 wav ([] (Wav& w) { w.channels = 2; w.bits = 24; }),             true },
            { "AIFF mono 16 bit",                  Aiff().build(),                                                  true },
            { "AIFF with a few markers",           aiff ([] (Aiff& a) { a.markers = 2; a.markerChunkBytes = 18; }), true },
            { "WAV floating point",                wav ([] (Wav& w) { w.formatTag = 3; w.bits = 32; }),            true },
            { "WAV extensible integer",            wav ([] (Wav& w) { w.formatTag = 0xfffe; w.bits = 24; }),       true },
            { "WAV extensible floating point",     wav ([] (Wav& w) { w.formatTag = 0xfffe; w.subFormat = 3; w.bits = 32; }), true },
            { "AIFF-C little-endian",              aiff ([] (Aiff& a) { a.compression = "sowt"; }),                 true },
            { "AIFF-C floating point",             aiff ([] (Aiff& a) { a.compression = "fl32"; a.bits = 32; }),    true },
            { "WAV floating point of 16 bits",     wav ([] (Wav& w) { w.formatTag = 3; }),                          false },
            { "WAV extensible of another format",  wav ([] (Wav& w) { w.formatTag = 0xfffe; w.subFormat = 2; }),   false },
            { "WAV of an unknown format tag",      wav ([] (Wav& w) { w.formatTag = 0x55; }),                       false },
            { "AIFF-C compressed",                 aiff ([] (Aiff& a) { a.compression = "ima4"; }),                 false },
            { "AIFF-C floating point of 16 bits",  aiff ([] (Aiff& a) { a.compression = "fl32"; }),                 false },
            { "WAV of 4000 channels",              wav ([] (Wav& w) { w.channels = 4000; w.frames = 1; }),          false },
            { "AIFF of 4000 channels",             aiff ([] (Aiff& a) { a.channels = 4000; a.frames = a.dataFrames = 1; }), false },
            { "WAV of 3 channels",                 wav ([] (Wav& w) { w.channels = 3; }),                           false },
            { "WAV of 0 channels",                 wav ([] (Wav& w) { w.channels = 0; }),                           false },
            { "AIFF sound before COMM, 0 bits",    aiff ([] (Aiff& a) { a.soundFirst = true; a.bits = 0; }),        false },
            { "AIFF sound before COMM",            aiff ([] (Aiff& a) { a.soundFirst = true; }),                    false },
            { "AIFF of 0 bits",                    aiff ([] (Aiff& a) { a.bits = 0; }),                             false },
            { "WAV of 0 bits",                     wav ([] (Wav& w) { w.bits = 0; }),                               false },
            { "WAV data before its format",        wav ([] (Wav& w) { w.formatFirst = false; }),                    false },
            { "WAV at 0 Hz",                       wav ([] (Wav& w) { w.rate = 0; }),                               false },
            { "AIFF at 0 Hz",                      aiff ([] (Aiff& a) { a.rate = 0; }),                             false },
            { "WAV data beyond the entry",         wav ([] (Wav& w) { w.declaredDataBytes = 0x7ffffff0; }),         false },
            { "AIFF frames beyond the sound data", aiff ([] (Aiff& a) { a.frames = 1000000; }),                     false },
            { "AIFF claiming 61000 markers",       aiff ([] (Aiff& a) { a.markers = 61000; a.markerChunkBytes = 130; a.dataFrames = a.frames = 1; }), false },
            { "AIFF markers beyond their chunk",   aiff ([] (Aiff& a) { a.markers = 20; a.markerChunkBytes = 18; }), false },
            { "header cut short",                  juce::MemoryBlock (Wav().build().getData(), 30),                 false },
            { "RF64",                              [] { auto b = Wav().build(); std::memcpy (b.getData(), "RF64", 4); return b; }(), false },
            { "FLAC of 8 channels",                [] { Writer w; w.tag ("fLaC").zeros (1).zeros (2).out.writeByte (34); w.zeros (10); w.out.write ("\x0b\xb8\x0e\xf0", 4); w.zeros (20); return w.block(); }(), false },
            { "Ogg at 0 Hz",                       [] { Writer w; w.tag ("OggS").zeros (22).out.writeByte (1); w.zeros (1); w.out.writeByte (1); w.out.write ("vorbis", 6); w.zeros (4); w.out.writeByte (2); w.zeros (20); return w.block(); }(), false },
            { "Ogg Vorbis mono",                   oggTone (1),                                                     true },
            { "Ogg Vorbis stereo",                 oggTone (2),                                                     true },
            { "Ogg cut inside its last page",      [] { auto b = oggTone (1); b.setSize (b.getSize() - 5); return b; }(), false },
            { "Ogg cut inside its segment table",  juce::MemoryBlock (oggTone (1).getData(), 27),                    false },
            { "Ogg with bytes after its last page", [] { auto b = oggTone (1); b.append ("\0\0\0\0", 4); return b; }(), false },
            { "Ogg page with a broken checksum",   oggPages ([] (Pages& p) { p[1][22] = (char) (p[1][22] ^ 1); }),   false },
            { "Ogg page of version 1",             oggPages ([] (Pages& p) { changeByte (p[1], 4, 1); }),            false },
            { "Ogg page with an unknown flag",     oggPages ([] (Pages& p) { changeByte (p[1], 5, p[1][5] | 8); }),  false },
            { "Ogg page out of sequence",          oggPages ([] (Pages& p) { changeByte (p[1], 18, p[1][18] + 1); }), false },
            { "Ogg page of another serial number", oggPages ([] (Pages& p) { p.back() = OggStreams::withSerial (p.back(), serialOf (p) + 1); }), false },
            { "Ogg without an end-of-stream page", oggPages ([] (Pages& p) { changeByte (p.back(), 5, p.back()[5] & ~4); }), false },
            { "Ogg page claiming to continue a packet", oggPages ([] (Pages& p) { auto& q = p[OggStreams::headerPageCount (p)]; changeByte (q, 5, q[5] | 1); }), false },
            { "Ogg beginning again under its own serial number",
              oggPages ([] (Pages& p) { auto again = p; p.insert (p.end(), again.begin(), again.end()); p = OggStreams::renumbered (p); }), false },
            { "Ogg page after the end of its stream, ending it again",
              oggPages ([] (Pages& p) { p.push_back (OggStreams::pageOf (serialOf (p), 4, packet ("\0", 1))); p = OggStreams::renumbered (p); }), false },
            { "Ogg page beginning its stream again among the audio",
              oggPages ([] (Pages& p) { insertAfterHeaders (p, OggStreams::pageOf (serialOf (p), 2, packet ("\0", 1))); }), false },
            { "Ogg with a second identification header, of one channel more",
              oggPages ([] (Pages& p)
              {
                  // With a single segment, the first page's 27-byte header and one table byte put
                  // the 30-byte identification packet at offset 28.
                  juce::MemoryBlock identification (static_cast<const char*> (p[0].getData()) + 28, 30);
                  // Byte 11 of a Vorbis identification packet is the channel count, so this copy
                  // claims two channels where the stream has one.
                  identification[11] = 2;
                  insertAfterHeaders (p, OggStreams::pageOf (serialOf (p), 0, identification));
              }), false },
            { "Ogg with a second comment header",
              oggPages ([] (Pages& p) { insertAfterHeaders (p, OggStreams::pageOf (serialOf (p), 0, packet ("\x03vorbis\0\0\0\0\0\0\0\0\x01", 16))); }), false },
            { "Ogg with a capture pattern inside a page",
              oggPages ([] (Pages& p) { insertAfterHeaders (p, OggStreams::pageOf (serialOf (p), 0, packet ("\0OggS\0\0", 7))); }), false },
            { "not audio",                         juce::MemoryBlock ("this is not audio at all, in any format", 40), false },
            { "empty",                             {},                                                              false },
        };
    }

    /** Writes cabinet 18's own archive with the entries, in order, as the "57" responses of the
        first positions; the other positions have none. */
    bool writeEntriesOfCabinet18 (const juce::File& irFolder, std::vector<juce::MemoryBlock> entries)
    {
        using namespace LibraryFixtures;
        // One position holds one entry, so more entries than positions cannot be stored and the
        // false result fails the caller's assertion.
        const auto positions = IrArchiveWriter::allPositionIds();

        if (entries.size() > (size_t) positions.size())
            return false;

        auto mic = microphone (18, "57");
        // Entry i answers for the i-th position; any position whose index is not below the entry
        // count yields nullopt and so has no response.
        mic.rawEntry = [positions, entries = std::move (entries)] (const juce::String& positionId) -> std::optional<juce::MemoryBlock>
        {
            const auto i = (size_t) positions.indexOf (positionId);
            return i < entries.size() ? std::optional<juce::MemoryBlock> (entries[i]) : std::nullopt;
        };

        IrArchiveWriter::Cabinet cab;
        cab.folderName = getCabinetFileName (18);
        cab.microphones.push_back (mic);
        // The folder must exist before the archive is written, and both steps must succeed.
        return irFolder.createDirectory() && IrArchiveWriter::writeOwnArchive (ownArchiveFile (irFolder, 18), cab, {});
    }

    using LibraryFixtures::ProcessorEntryReader;

    /** The "57" response of cabinet 18 at the position with this index. */
    IrEntryReader::Result readCabinet18 (const ProcessorEntryReader& engine, int position, juce::AudioBuffer<float>& buffer)
    {
        // Reads with a requested length of 9600 samples, where the direct decode tests ask for
        // 9644.
        return engine.reader.read (18, getMicrophoneIndex ("57"), IrArchiveWriter::allPositionIds()[position], buffer, 9600);
    }
}

// Each header shape is refused before a format reader is built (so neither a long decode nor a
// division by zero can happen), while ordinary entries still decode.
TEST (HostileEntries, TheDecoderRefusesImplausibleHeaders)
{
    // Each case is checked twice: the header check alone and the full decode must both match the
    // expected outcome.
    for (const auto& c : entryCases())
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (IrEntryHeader::isAcceptable (c.bytes.getData(), c.bytes.getSize()), c.decodes);

        // Starts from a sentinel buffer so that a refusal can be seen to leave the buffer
        // untouched.
        auto buffer = sentinel();
        const auto result = IrEntryReader::decode (c.bytes, buffer, 9644);

        EXPECT_EQ (result == IrEntryReader::Result::decoded, c.decodes);

        // A decoded buffer has the requested length whatever the source holds; the 64-frame
        // entries still come out 9644 samples long.
        if (c.decodes)
            EXPECT_EQ (buffer.getNumSamples(), 9644);
        else
            EXPECT_TRUE (isSentinel (buffer));
    }
}

// The same shapes stored in an archive, found by the catalogue scan and loaded by the engine's
// entry reader.
TEST (HostileEntries, ArchiveEntriesGoThroughTheSameCheck)
{
    using namespace LibraryFixtures;
    TestFolders folders;

    const auto cases = entryCases();
    std::vector<juce::MemoryBlock> entries;

    // Case i is stored at position i, so reading the position with index i reads case i back.
    for (const auto& c : cases)
        entries.push_back (c.bytes);

    ASSERT_TRUE (writeEntriesOfCabinet18 (folders.irFolder(), entries));
    const ProcessorEntryReader engine;

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        auto buffer = sentinel();
        const auto result = readCabinet18 (engine, (int) i, buffer);

        // A refusal must be reported as undecodable specifically, not as some other result.
        EXPECT_EQ (result, cases[i].decodes ? IrEntryReader::Result::decoded : IrEntryReader::Result::undecodable);
        EXPECT_EQ (isSentinel (buffer), ! cases[i].decodes);
    }
}

// The archive that stopped a host with a floating-point exception: every entry of it loads or is
// refused, none crashes.
TEST (HostileEntries, TheSharedAiffArchiveLoadsWithoutACrash)
{
    using namespace LibraryFixtures;
    TestFolders folders;

    folders.irFolder().createDirectory();
    // The archive is copied in as cabinet 18's own archive, so the catalogue scan finds it where
    // the builder-written archives would be.
    ASSERT_TRUE (juce::File (TARNWICK_HOSTILE_INPUTS).getChildFile ("cab-aiff-ssnd-first-0bit.cab")
                     .copyFileTo (ownArchiveFile (folders.irFolder(), 18)));

    const ProcessorEntryReader engine;
    int refused = 0;

    // Every microphone and every position is read. Results other than undecodable, including
    // absent responses, count toward nothing.
    for (int m = 0; m < CabinetTables::numMicrophones; ++m)
    {
        for (const auto& position : IrArchiveWriter::allPositionIds())
        {
            auto buffer = sentinel();

            if (engine.reader.read (18, m, position, buffer, 9600) == IrEntryReader::Result::undecodable)
            {
                ++refused;
                EXPECT_TRUE (isSentinel (buffer));
            }
        }
    }

    // At least one refusal shows that the archive's damaged entry reached the check rather than
    // being skipped.
    EXPECT_GE (refused, 1);
}

//==============================================================================
namespace
{
    /** Two channels of decaying tones, different in each channel. */
    juce::AudioBuffer<float> entryAudio (int channels = 1, int length = 3000)
    {
        // Amplitude 0.6 on the first channel and 0.4 on the second, decaying with a time constant
        // of 500 samples, with frequency rising per channel.
        juce::AudioBuffer<float> audio (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, i, (float) ((0.6 - 0.2 * c) * std::exp (-i / 500.0) * std::sin (0.05 * (c + 1) * i + 0.3)));

        return audio;
    }

    /** The first channel as JUCE's own reader of the format reads the file. */
    juce::AudioBuffer<float> readByJuce (juce::AudioFormat& format, const juce::MemoryBlock& file, int maxSamples)
    {
        // The stream keeps its own copy of the file, and the reader takes ownership of the stream.
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file, true), true));
        juce::AudioBuffer<float> buffer (1, maxSamples);
        // Cleared first, so any samples past the reader's length, or the whole buffer when no
        // reader could be created, stay zero.
        buffer.clear();

        if (reader != nullptr)
            reader->read (&buffer, 0, (int) juce::jmin ((juce::int64) maxSamples, reader->lengthInSamples), 0, true, false);

        return buffer;
    }

    juce::MemoryBlock aiffOf (const juce::AudioBuffer<float>& audio, int bits)
    {
        return HostileEntries::encodedAs<juce::AiffAudioFormat> (audio, bits);
    }

    /** The big-endian AIFF as AIFF-C with little-endian samples ("sowt"), chunk by chunk. */
    juce::MemoryBlock asLittleEndianAifc (const juce::MemoryBlock& aiff, int bits)
    {
        const auto* d = static_cast<const unsigned char*> (aiff.getData());
        juce::MemoryOutputStream body;
        body.write ("AIFC", 4);

        // Walks the chunks after the 12-byte FORM header; each chunk has an 8-byte tag-and-size
        // header.
        for (size_t pos = 12; pos + 8 <= aiff.getSize();)
        {
            const auto length = (size_t) juce::ByteOrder::bigEndianInt (d + pos + 4);
            juce::MemoryBlock chunk (d + pos + 8, length);

            if (std::memcmp (d + pos, "COMM", 4) == 0)
            {
                // Keeps the 18 bytes of AIFF COMM fields and appends the "sowt" type with an empty
                // name, making the 24-byte AIFF-C COMM.
                chunk.setSize (18);
                chunk.append ("sowt\0\0", 6);
            }
            else if (std::memcmp (d + pos, "SSND", 4) == 0)
            {
                // Samples start after SSND's 8 bytes of offset and block size; each sample's bytes
                // are reversed in place, three at a time for 24 bits.
                const auto width = (size_t) bits / 8;

                for (size_t i = 8; i + width <= length; i += width)
                    std::reverse (static_cast<char*> (chunk.getData()) + i, static_cast<char*> (chunk.getData()) + i + width);
            }

            body.write (d + pos, 4);
            body.writeIntBigEndian ((int) chunk.getSize());
            body << chunk;

            // Chunks of odd length get a pad byte, and the source offset below skips the source's
            // pad byte the same way.
            if ((chunk.getSize() & 1) != 0)
                body.writeByte (0);

            pos += 8 + length + (length & 1);
        }

        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        // The FORM size is the body's size, which includes the "AIFC" tag.
        out.writeIntBigEndian ((int) body.getDataSize());
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    }

    float worstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Compares only channel 0 and only over the shorter buffer's length.
        float worst = 0.0f;

        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (0, i) - b.getSample (0, i)));

        return worst;
    }

    /** The audio's first channel from sample 0, then zeros up to the length. */
    juce::AudioBuffer<float> firstChannelIn (const juce::AudioBuffer<float>& audio, int length)
    {
        // Zero-padded, so a source shorter than the length is expected to decode to silence after
        // its end.
        juce::AudioBuffer<float> expected (1, length);
        expected.clear();
        expected.copyFrom (0, 0, audio, 0, 0, juce::jmin (length, audio.getNumSamples()));
        return expected;
    }

    /** A shape built from the audio is played (the audio comes out unchanged, within the shape's
        tolerance, up to the length read) or refused (the buffer is left alone). */
    void expectPlayedOrRefused (const HostileEntries::Shape& shape, IrEntryReader::Result result,
                                const juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& audio, int length)
    {
        // A fatal assertion, so a wrong result stops before the comparison of samples or of the
        // sentinel.
        ASSERT_EQ (result, shape.plays ? IrEntryReader::Result::decoded : IrEntryReader::Result::undecodable);

        if (shape.plays)
            EXPECT_LT (worstDifference (buffer, firstChannelIn (audio, length)), shape.tolerance);
        else
            EXPECT_TRUE (isSentinel (buffer));
    }
}

// Only the format and sound chunks reach the reader, in a file rebuilt from them: every sample
// comes out as JUCE's own reader of the format reads the original.
TEST (HostileEntries, RebuiltEntriesDecodeAsTheOriginals)
{
    const auto stereo = entryAudio (2, 2500);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    struct Case { const char* name; juce::MemoryBlock file; juce::AudioFormat* format; };

    const Case cases[] = {
        { "WAV 16 bit",            HostileEntries::wavOf (stereo, 16),                            &wav },
        { "WAV 24 bit",            HostileEntries::wavOf (stereo, 24),                            &wav },
        { "WAV float",             HostileEntries::wavOf (stereo, 32),                            &wav },
        { "WAV 8 bit",             HostileEntries::wavOf (entryAudio (1, 700), 8),                &wav },
        { "AIFF 16 bit",           aiffOf (stereo, 16),                                          &aiff },
        { "AIFF 24 bit",           aiffOf (stereo, 24),                                          &aiff },
        { "AIFF-C little-endian",  asLittleEndianAifc (aiffOf (stereo, 24), 24),                 &aiff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> decoded;
        // The decoder must accept the file before its samples are compared.
        ASSERT_EQ (IrEntryReader::decode (c.file, decoded, 9644), IrEntryReader::Result::decoded);

        const auto expected = readByJuce (*c.format, c.file, 9644);
        // Guards against two silent buffers trivially matching, for instance when JUCE's reader
        // could not open the file.
        EXPECT_GT (expected.getMagnitude (0, 0, 9644), 0.1f);
        // An exact match: the decoder must produce the same floats JUCE's reader does, not just
        // close ones.
        EXPECT_EQ (worstDifference (decoded, expected), 0.0f);
    }
}

// Each shape that once crashed, hung or stalled a host, built from a valid entry: it is played
// (its audio comes out unchanged) or refused (the buffer is left alone).
TEST (HostileEntries, EachShapeIsPlayedOrRefused)
{
    const auto audio = entryAudio();

    for (const auto& shape : HostileEntries::shapes())
    {
        SCOPED_TRACE (shape.name);
        const auto bytes = shape.build (audio);
        auto buffer = sentinel();
        // Decodes to 9644 samples, the length the played audio is compared over.
        const auto result = IrEntryReader::decode (bytes, buffer, 9644);

        // The helper's fatal assertion ends the test here instead of running on into the next
        // shape.
        ASSERT_NO_FATAL_FAILURE (expectPlayedOrRefused (shape, result, buffer, audio, 9644));
    }
}

// The same shapes as archive entries, through the catalogue and the entry reader.
TEST (HostileEntries, EachShapeThroughTheArchive)
{
    using namespace LibraryFixtures;
    TestFolders folders;

    const auto audio = entryAudio();
    // Entry i is built from shape i, so position i is checked against shape i.
    const auto shapes = HostileEntries::shapes();
    std::vector<juce::MemoryBlock> entries;

    for (const auto& shape : shapes)
        entries.push_back (shape.build (audio));

    ASSERT_TRUE (writeEntriesOfCabinet18 (folders.irFolder(), entries));
    const ProcessorEntryReader engine;

    for (size_t i = 0; i < shapes.size(); ++i)
    {
        SCOPED_TRACE (shapes[i].name);
        auto buffer = sentinel();
        const auto result = readCabinet18 (engine, (int) i, buffer);

        // Compared over 9600 samples, the length readCabinet18 requests.
        ASSERT_NO_FATAL_FAILURE (expectPlayedOrRefused (shapes[i], result, buffer, audio, 9600));
    }
}

// FLAC has a decoder of its own: the first channel of any width, as the encoder was given it.
TEST (HostileEntries, FlacEntriesDecodeTheirFirstChannel)
{
    struct Case { int channels, bits, length; float tolerance; };

    // The tolerance is two 16-bit steps (1/16384) or 1e-6 for 24 bits. The 100-sample case checks
    // the zero padding after a short source, and the 12000-sample case checks that only the first
    // 9644 samples are kept.
    for (const auto& c : { Case { 1, 16, 3000, 1.0f / 16384 }, Case { 2, 16, 9000, 1.0f / 16384 },
                           Case { 2, 24, 12000, 1.0e-6f }, Case { 1, 24, 100, 1.0e-6f } })
    {
        SCOPED_TRACE (std::to_string (c.channels) + " channels, " + std::to_string (c.bits) + " bits");
        const auto audio = entryAudio (c.channels, c.length);
        juce::AudioBuffer<float> decoded;

        ASSERT_EQ (IrEntryReader::decode (HostileEntries::flacOf (audio, c.bits), decoded, 9644), IrEntryReader::Result::decoded);
        // The decoder pads or cuts to the requested length whatever the source length.
        ASSERT_EQ (decoded.getNumSamples(), 9644);
        EXPECT_LT (worstDifference (decoded, firstChannelIn (audio, 9644)), c.tolerance);
    }
}
