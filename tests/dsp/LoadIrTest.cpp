/*
 * Tests how impulse-response entries are loaded from cabinet archives into the engine's two slots.
 * They cover where the entry lands behind the slot offset, which channel and how many samples are
 * kept, stored and deflated entries at several bit depths, and how the slot text picks a slot.
 * They also cover loads driven by the slot parameters in the block step, the DEFAULT archive,
 * choices the library does not hold, archives changed after the processor was built, and damaged
 * ZIP records. Each test builds a Rig whose folder callback writes the archives, loads through
 * loadIR, loadBothSlots or a played block, and compares the slot buffers with expectedSlot or
 * defaultSlot.
 */
#include "dsp/EngineRig.h"

using namespace EngineRig;

namespace
{
    /** Installs slot 1's cabinet with microphone "57" whose entries the function gives. */
    std::unique_ptr<Rig> rigWithSlot1Audio (std::function<juce::AudioBuffer<float> (const juce::String&)> audio,
                                            const IrArchiveWriter::Options& options = floatOptions())
    {
        // The callback captures copies of the audio function and the options, so nothing it uses
        // refers to this function's parameters once it returns.
        return std::make_unique<Rig> ([audio, options] (const juce::File& folder)
        {
            // Slot 1's cabinet gets microphone 0 with the caller's audio, and slot 2's cabinet
            // gets microphone 8, so both default slots can still load.
            auto mic = knownMicrophone (defaultCabinet1, 0);
            mic.audio = audio;
            writeKnownArchive (folder, defaultCabinet1, { mic }, options);
            writeKnownArchive (folder, defaultCabinet2, { knownMicrophone (defaultCabinet2, 8) }, options);
        });
    }

    // Little-endian 32-bit value inside a file's bytes.
    void poke32 (juce::MemoryBlock& bytes, size_t offset, juce::uint32 value)
    {
        // Writes the low byte first; for example, 0x7ffffff0 becomes f0 ff ff 7f.
        for (size_t i = 0; i < 4; ++i)
            bytes[offset + i] = (char) ((value >> (8 * i)) & 0xff);
    }

    juce::uint16 peek16 (const juce::MemoryBlock& bytes, size_t offset)
    {
        // Each byte is cast to uint8 before shifting, so a char above 0x7f is not sign-extended
        // into the high bits.
        return (juce::uint16) ((juce::uint8) bytes[offset] | ((juce::uint8) bytes[offset + 1] << 8));
    }

    /** The offset of the n-th record with the four-byte signature, or -1. */
    int findRecord (const juce::MemoryBlock& bytes, const char* signature, int n)
    {
        // The bound i + 4 <= size keeps memcmp inside the buffer. n is decremented only when the
        // signature matches, because && short-circuits, so n = 0 returns the first match and n = 2
        // the third.
        for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
            if (std::memcmp (static_cast<const char*> (bytes.getData()) + i, signature, 4) == 0 && n-- == 0)
                return (int) i;

        // Returned when fewer than n + 1 records exist or the buffer is shorter than four bytes.
        return -1;
    }
}

//==============================================================================
TEST (LoadIR, TheEntryGoesBehindTheSlotOffset)
{
    // The offset parameter maps to samples as 0 → 0, 50 → 22 and 100 → 44, which is 0.44 samples
    // per unit. Slot 2 must stay at its default whatever slot 1's offset is.
    for (auto [offsetValue, offset] : { std::pair<float, int> { 0.0f, 0 }, { 50.0f, 22 }, { 100.0f, 44 } })
    {
        Rig rig;
        rig.processor->prepareToPlay (48000.0, 512);
        rig.set ("offset1", offsetValue);
        rig.loadBothSlots();

        expectSlotHolds (rig, 1, expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, defaultPosition1), offset));
        expectSlotHolds (rig, 2, defaultSlot (2));
    }
}

TEST (LoadIR, FirstChannelShortAndLongEntries)
{
    struct Case { const char* name; int length; int channels; int offsetValue; };

    // The cases cover stereo input, an entry much shorter than the slot, one of exactly 9600
    // samples, and two longer than the slot, with and without offset.
    for (const auto& c : { Case { "stereo", 3000, 2, 0 }, Case { "short", 500, 1, 10 }, Case { "exactly 9600", 9600, 1, 100 },
                           Case { "longer than the slot", 12000, 1, 100 }, Case { "longer, no offset", 12000, 2, 0 } })
    {
        // The generator ignores the requested cabinet and microphone and always produces cabinet
        // 1, microphone 0 data with the case's length and channel count.
        auto audio = [c] (const juce::String& id) { return knownEntry (defaultCabinet1, 0, id, c.length, c.channels); };
        // The unique_ptr owns the rig for the whole iteration; the reference only shortens the
        // calls that follow.
        auto rigOwner = rigWithSlot1Audio (audio);
        auto& rig = *rigOwner;
        rig.processor->prepareToPlay (48000.0, 512);
        rig.set ("offset1", (float) c.offsetValue);
        rig.loadBothSlots();

        // The same 0.44 samples per unit as above: 100 gives 44 and 10 gives 4 (4.4 dropped to 4).
        const auto offset = c.offsetValue == 100 ? 44 : (c.offsetValue == 10 ? 4 : 0);
        // The expectation is built with one channel, so only the entry's first channel is expected
        // in the slot, even for the stereo cases.
        expectSlotHolds (rig, 1, expectedSlot (knownEntry (defaultCabinet1, 0, defaultPosition1, c.length, 1), offset));
        EXPECT_TRUE (rig.engine().slot1Loaded.load()) << c.name;
    }
}

TEST (LoadIR, StoredDeflatedAndTwentyFourBit)
{
    struct Case { int compression; int bits; float tolerance; };

    // Compression 0 means stored, and 6 or 9 means deflated. Float entries must match exactly.
    // 24-bit and 16-bit entries are allowed the quantisation error of their depth, roughly 1e-7
    // and 3e-5 per step.
    for (const auto& c : { Case { 0, 32, 0.0f }, Case { 6, 32, 0.0f }, Case { 0, 24, 1.0e-6f }, Case { 9, 16, 5.0e-5f } })
    {
        auto options = floatOptions (c.compression);
        options.bitsPerSample = c.bits;
        Rig rig ([options] (const juce::File& folder) { writeDefaultSlotArchives (folder, options); });
        rig.processor->prepareToPlay (48000.0, 512);
        rig.loadBothSlots();

        expectSlotHolds (rig, 1, defaultSlot (1), c.tolerance);
        expectSlotHolds (rig, 2, defaultSlot (2), c.tolerance);
    }
}

TEST (LoadIR, TheSlotTextChoosesTheSlot)
{
    // Only the exact text "1" selects slot 1; "2", "x", the empty text and "01" all load slot 2.
    for (auto [text, slot] : { std::pair<const char*, int> { "1", 1 }, { "2", 2 }, { "x", 2 }, { "", 2 }, { "01", 2 } })
    {
        Rig rig;
        // Called without prepareToPlay, so the slot keeps the loaded entry and the test can
        // inspect it.
        rig.engine().loadIR (defaultCabinet1, 8, "Z02_XR03_W01", text);

        EXPECT_EQ (rig.engine().slot1Loaded.load(), slot == 1) << text;
        EXPECT_EQ (rig.engine().slot2Loaded.load(), slot == 2) << text;
        expectSlotHolds (rig, slot, expectedSlot (knownEntry (defaultCabinet1, 8, "Z02_XR03_W01"), 0));
    }
}

TEST (LoadIR, TheBlockStepLoadsFromTheSlotParameters)
{
    Rig rig;
    rig.processor->prepareToPlay (48000.0, 512);
    rig.set ("micAimX1", 3.0f);
    rig.set ("micAimZ1", -2.0f);
    rig.set ("micDegree1", 1.0f);
    // Switches slot 2 to microphone 0, so the same block must reload both slots.
    rig.set ("microphones2", 0.0f);
    rig.silentBlock();

    ASSERT_TRUE (rig.engine().slot1Loaded.load());
    ASSERT_TRUE (rig.engine().slot2Loaded.load());
    expectSlotHolds (rig, 1, expectedSlot (knownEntry (defaultCabinet1, 0, "Z02_XR03_W01"), 0));
    expectSlotHolds (rig, 2, expectedSlot (knownEntry (defaultCabinet2, 0, defaultPosition2), 0));
}

TEST (LoadIR, EntriesOfTheFallbackArchive)
{
    Rig rig ([] (const juce::File& folder)
    {
        // The DEFAULT archive holds cabinets 11, 23 and 18, with two microphones each; no
        // per-cabinet .cab file is written.
        std::array<std::array<IrArchiveWriter::Microphone, 2>, 3> mics {{
            {{ knownMicrophone (11, 0), knownMicrophone (11, 5) }},
            {{ knownMicrophone (23, 8), knownMicrophone (23, 0) }},
            {{ knownMicrophone (18, 0), knownMicrophone (18, 11) }} }};
        folder.createDirectory();
        ASSERT_TRUE (IrArchiveWriter::writeDefaultArchive (folder.getChildFile ("DEFAULT.cab"),
                                                           IrArchiveWriter::makeDefaultArchive (mics), floatOptions()));
    });

    // The processor must have marked cabinet 18 as served by the DEFAULT archive before any load
    // is tried.
    ASSERT_TRUE (rig.processor->cabinetUsesDefaultArchive[18]);

    // Slot panel loads before playback is prepared, so that the slot keeps each to be looked at.
    struct Case { int cabinet, microphone; const char* position; };

    // Each case reloads slot 1, so every entry is checked right after its own load, before the
    // next one replaces it.
    for (const auto& c : { Case { 18, 11, "Z01_XL06_W02" }, Case { 23, 0, "Z00_XC00_W00" }, Case { 11, 5, "Z02_XR06_W02" },
                           Case { 11, 0, "Z00_XC00_W00" } })
    {
        rig.engine().loadIR (c.cabinet, c.microphone, c.position, "1");
        expectSlotHolds (rig, 1, expectedSlot (knownEntry (c.cabinet, c.microphone, c.position), 0));
    }

    // The default slots come from it as playback is prepared, too.
    rig.processor->prepareToPlay (48000.0, 512);
    rig.silentBlock();
    EXPECT_TRUE (rig.engine().slot2Loaded.load());
    expectSlotHolds (rig, 2, defaultSlot (2));
}

//==============================================================================
TEST (LoadIR, ChoicesTheLibraryDoesNotHoldLeaveTheSlotAlone)
{
    Rig rig ([] (const juce::File& folder)
    {
        // Slot 1's microphone 8 lacks the token of one position.
        auto mic = knownMicrophone (defaultCabinet1, 8);
        // Starts from the default token order and overwrites one position's token, so that
        // position no longer names any entry.
        mic.tokens = IrArchiveWriter::defaultTokenOrder();
        mic.tokens.set (IrArchiveWriter::positionIndex ("Z01_XC00_W00"), "zzzzzzzzzzz");
        writeKnownArchive (folder, defaultCabinet1, { knownMicrophone (defaultCabinet1, 0), mic });
        writeKnownArchive (folder, defaultCabinet2, { knownMicrophone (defaultCabinet2, 8) });
    });

    rig.processor->prepareToPlay (48000.0, 512);
    rig.loadBothSlots();
    rig.silentBlock();
    // This snapshot is the reference: none of the four failing loads below may change slot 1.
    const auto before = slotOf (rig, 1);

    struct Case { const char* name; int cabinet, microphone; const char* position; };

    for (const auto& c : { Case { "position without token", defaultCabinet1, 8, "Z01_XC00_W00" },
                           Case { "microphone not installed", defaultCabinet1, 3, defaultPosition1 },
                           Case { "cabinet not installed", 4, 0, defaultPosition1 },
                           Case { "unknown position text", defaultCabinet1, 0, "Z09_XC00_W00" } })
    {
        // Each failing choice must leave nothing pending and slot 1 unchanged, so no render is
        // queued for it.
        rig.engine().loadIR (c.cabinet, c.microphone, c.position, "1");
        EXPECT_FALSE (rig.engine().isImpulseResponsePending()) << c.name;
        EXPECT_EQ (maxDifference (slotOf (rig, 1), 0, before, 0, DSPmain::irLength), 0.0f) << c.name;
    }

}

// The library held the entry when the processor was built, but the archive was replaced or removed
// since: the slot is silent, and the response is rendered with the other slot alone.
TEST (LoadIR, AnEntryThatCanNoLongerBeReadSilencesTheSlot)
{
    enum class Damage { replacedWithoutTheEntry, removed };

    for (const auto damage : { Damage::replacedWithoutTheEntry, Damage::removed })
    {
        Rig rig ([] (const juce::File& folder)
        {
            // Slot 1's cabinet holds microphones 0 and 8 when the processor is built, so the scan
            // sees microphone 8 as installed.
            writeKnownArchive (folder, defaultCabinet1, { knownMicrophone (defaultCabinet1, 0), knownMicrophone (defaultCabinet1, 8) });
            writeKnownArchive (folder, defaultCabinet2, { knownMicrophone (defaultCabinet2, 8) });
        });

        rig.processor->prepareToPlay (48000.0, 512);
        rig.loadBothSlots();
        rig.silentBlock();

        const auto archive = rig.folders.irFolder().getChildFile (getCabinetFileName (defaultCabinet1) + ".cab");

        // The damage comes after the first loads: the archive is either deleted or rewritten with
        // microphone 0 only.
        if (damage == Damage::removed)
            ASSERT_TRUE (archive.deleteFile());
        else
            writeKnownArchive (rig.folders.irFolder(), defaultCabinet1, { knownMicrophone (defaultCabinet1, 0) });

        // As a slot panel moves there: the slot follows its parameters while blocks play.
        pointSlotByHost (*rig.processor, 1, defaultCabinet1, 8, "Z00_XC00_W00");
        rig.engine().loadIR (defaultCabinet1, 8, "Z00_XC00_W00", "1");
        // The slot is already silent when loadIR returns, before waiting for the worker.
        EXPECT_EQ (slotOf (rig, 1).getMagnitude (0, 0, DSPmain::irLength), 0.0f);
        // Waits for the worker so that the rendered response reflects the silenced slot.
        ASSERT_TRUE (rig.engine().waitForIdle());

        const auto ir = rig.renderedIR();
        const auto two = slotFiltered (defaultSlot (2), 48000.0);
        // Both output channels must equal slot 2's default entry filtered at 48 kHz, which shows
        // that slot 1 adds nothing.
        EXPECT_LT (maxDifference (ir, 0, two, 0, DSPmain::irLength, 0.125f), 1.0e-6f);
        EXPECT_LT (maxDifference (ir, 1, two, 0, DSPmain::irLength, 0.125f), 1.0e-6f);
    }
}

// A sync tool, an updater or a restore puts a byte-identical archive in place by rename after the
// processor was built: a slot switched to its cabinet sounds as with the file left alone.
TEST (LoadIR, AnArchiveReplacedByAnIdenticalCopyStillPlays)
{
    // Cabinet 5 is written in addition to the default slot archives, with microphones 0 and 8.
    constexpr int cabinet = 5;
    const char* const position = "Z01_XL02_W01";

    // The first iteration leaves the archive alone and the second replaces it. Results are
    // collected so the two runs can be compared after the loop.
    std::vector<juce::AudioBuffer<float>> slots, responses;

    for (const auto replaced : { false, true })
    {
        SCOPED_TRACE (replaced ? "replaced" : "left alone");

        Rig rig ([] (const juce::File& folder)
        {
            writeDefaultSlotArchives (folder);
            writeKnownArchive (folder, cabinet, { knownMicrophone (cabinet, 0), knownMicrophone (cabinet, 8) });
        });

        rig.processor->prepareToPlay (48000.0, 512);
        rig.silentBlock();

        if (replaced)
        {
            const auto archive = rig.folders.irFolder().getChildFile (getCabinetFileName (cabinet) + ".cab");
            const auto copy = archive.getSiblingFile ("copy.tmp");
            ASSERT_TRUE (archive.copyFileTo (copy));
            // The copy's modification time is set one hour later, so the file in place differs in
            // time but not in bytes.
            ASSERT_TRUE (copy.setLastModificationTime (archive.getLastModificationTime() + juce::RelativeTime::hours (1.0)));
            // Moving the copy over the archive replaces it by rename, with contents identical to
            // the original.
            ASSERT_TRUE (copy.moveFileTo (archive));
        }

        // As a slot panel moves there: the slot follows its parameters while blocks play.
        pointSlotByHost (*rig.processor, 1, cabinet, 8, position);
        rig.silentBlock();

        expectSlotHolds (rig, 1, expectedSlot (knownEntry (cabinet, 8, position), 0));
        slots.push_back (slotOf (rig, 1));

        juce::AudioBuffer<float> response;
        // The exported response must be available in both runs so it can be compared sample by
        // sample.
        ASSERT_EQ (rig.engine().copyExportImpulseResponse (response), DSPmain::ExportCopy::copied);
        responses.push_back (response);
    }

    ASSERT_EQ (responses.size(), 2u);
    // Slot 1 must be identical in both runs, and so must every channel of the export, checked on
    // the lines below.
    EXPECT_EQ (maxDifference (slots[1], 0, slots[0], 0, DSPmain::irLength), 0.0f);
    ASSERT_EQ (responses[1].getNumChannels(), responses[0].getNumChannels());
    ASSERT_EQ (responses[1].getNumSamples(), responses[0].getNumSamples());

    for (int channel = 0; channel < responses[0].getNumChannels(); ++channel)
        EXPECT_EQ (maxDifference (responses[1], channel, responses[0], channel, responses[0].getNumSamples()), 0.0f) << channel;
}

TEST (LoadIR, AnUndecodableEntrySilencesALoadedSlot)
{
    Rig rig ([] (const juce::File& folder)
    {
        auto mic = knownMicrophone (defaultCabinet1, 0);
        mic.rawEntry = [] (const juce::String& id) -> std::optional<juce::MemoryBlock>
        {
            // Only entry Z02_XC00_W00 gets the undecodable bytes; every other id returns nullopt.
            if (id != "Z02_XC00_W00")
                return std::nullopt;

            return juce::MemoryBlock ("this is not audio at all, in any format", 40);
        };
        writeKnownArchive (folder, defaultCabinet1, { mic });
        writeKnownArchive (folder, defaultCabinet2, { knownMicrophone (defaultCabinet2, 8) });
    });

    // Never loaded: the flag stays clear and nothing renders.
    rig.engine().loadIR (defaultCabinet1, 0, "Z02_XC00_W00", "1");
    // Before preparation the failed load leaves slot 1's flag clear.
    EXPECT_FALSE (rig.engine().slot1Loaded.load());

    rig.processor->prepareToPlay (48000.0, 512);
    rig.silentBlock();
    // Preparation loads slot 1 from its default parameters, so the flag is set and no render is
    // left pending after the block.
    ASSERT_TRUE (rig.engine().slot1Loaded.load());
    ASSERT_FALSE (rig.engine().isImpulseResponsePending());

    // Loaded: it becomes silent, stays loaded, and the response is rendered without it. As a slot
    // panel moves there: the slot follows its parameters while blocks play.
    pointSlotByHost (*rig.processor, 1, defaultCabinet1, 0, "Z02_XC00_W00");
    // The same undecodable entry is loaded again, this time into an already loaded slot.
    rig.engine().loadIR (defaultCabinet1, 0, "Z02_XC00_W00", "1");
    ASSERT_TRUE (rig.engine().waitForIdle());
    EXPECT_TRUE (rig.engine().slot1Loaded.load());
    EXPECT_EQ (slotOf (rig, 1).getMagnitude (0, 0, DSPmain::irLength), 0.0f);
    // After the worker is idle, the slot is silent but still flagged as loaded, a render is
    // pending, and slot 1's peak is zero.
    ASSERT_TRUE (rig.engine().isImpulseResponsePending());
    EXPECT_EQ (rig.engine().irPeak1.load(), 0.0f);
}

TEST (LoadIR, DamagedEntriesEndTheLoad)
{
    // The record count passed to findRecord is the position's index plus two, for both the central
    // and the local header searches.
    const auto entryIndex = 2 + IrArchiveWriter::positionIndex ("Z00_XC00_W00");

    struct Case { const char* name; int compression; bool hugeSize; bool scramble; };

    for (const auto& c : { Case { "stored, size claims 2 GB", 0, true, false },
                           Case { "deflated, size claims 2 GB", 6, true, false },
                           Case { "deflated, scrambled data", 6, false, true },
                           Case { "deflated, scrambled and huge", 6, true, true } })
    {
        Rig rig ([&] (const juce::File& folder)
        {
            writeDefaultSlotArchives (folder, floatOptions (c.compression));
            const auto archive = folder.getChildFile (getCabinetFileName (defaultCabinet1) + ".cab");
            juce::MemoryBlock bytes;
            ASSERT_TRUE (archive.loadFileAsData (bytes));

            if (c.hugeSize)
            {
                // In a ZIP central directory header, offset 24 holds the uncompressed size; it is
                // overwritten to claim about 2 GB.
                const auto central = findRecord (bytes, "PK\x01\x02", entryIndex);
                // The record must exist past offset 0, or the case damages nothing.
                ASSERT_GT (central, 0);
                poke32 (bytes, (size_t) central + 24, 0x7ffffff0u);
            }

            if (c.scramble)
            {
                const auto local = findRecord (bytes, "PK\x03\x04", entryIndex);
                ASSERT_GT (local, 0);
                // A local header is 30 fixed bytes followed by the file name (length at offset 26)
                // and the extra field (length at offset 28); the entry data starts after both.
                const auto data = (size_t) local + 30 + peek16 (bytes, (size_t) local + 26) + peek16 (bytes, (size_t) local + 28);

                // The first 8 data bytes are kept, and bytes 8 to 399 are overwritten with i * 37
                // truncated to a byte.
                for (size_t i = 8; i < 400; ++i)
                    bytes[data + i] = (char) (i * 37);
            }

            // The damaged bytes replace the archive before the processor scans the folder.
            ASSERT_TRUE (archive.replaceWithData (bytes.getData(), bytes.getSize()));
        });

        // Not prepared, so that the slot keeps what the panel's load put in to be looked at.
        rig.loadBothSlots();
        const auto before = slotOf (rig, 1);

        // It returns, and the slot holds either the bounded decode, silence or what it had.
        rig.engine().loadIR (defaultCabinet1, defaultMicrophone1, "Z00_XC00_W00", "1");
        // Whatever the damage, the load must return with a slot of exactly irLength samples and no
        // NaN or infinity.
        const auto after = slotOf (rig, 1);
        EXPECT_EQ (after.getNumSamples(), DSPmain::irLength) << c.name;
        EXPECT_TRUE (allFinite (after)) << c.name;

        // With only the size claim altered, the entry still decodes to its true samples, so the
        // slot must hold it exactly.
        if (! c.scramble)
            expectSlotHolds (rig, 1, expectedSlot (knownEntry (defaultCabinet1, 0, "Z00_XC00_W00"), 0));
    }
}
