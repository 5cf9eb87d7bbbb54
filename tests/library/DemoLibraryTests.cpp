/*
 * Installs the demo library once into a temporary IR folder and checks it from several sides. The
 * processor's scan must find every planned cabinet and microphone and cover the whole table within
 * a size limit, and the engine's entry reader must decode each sampled position's own synthesised
 * response. Entries read back directly must be quiet, decaying 48 kHz responses, and installing
 * again, or into a folder that already holds archives, must write nothing. The last tests check
 * CabinetSynth itself, comparing band levels from bandLevel to show that position, cabinet and
 * microphone change the tone.
 */
#include "CabinetSynth.h"
#include "DemoLibrary.h"

#include "archive/IrArchiveWriter.h"
#include "LibraryFixtures.h"
#include "common/TestFolders.h"
#include "library/CabinetTables.h"
#include "library/CipherKey.h"
#include "library/IrEntryReader.h"
#include "processor/PluginProcessor.h"
#include "library/XorDecryptionStream.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

namespace
{
    /** The level in decibels of a response in a frequency band, from one FFT of its start. */
    float bandLevel (const juce::AudioBuffer<float>& response, float lowHz, float highHz)
    {
        // 2^13 = 8192 points. The buffer is twice the size because the frequency-only transform
        // works in place on interleaved data.
        constexpr int order = 13, size = 1 << order;
        juce::dsp::FFT fft (order);
        std::vector<float> data ((size_t) size * 2, 0.0f);

        // Only the first 8192 samples are used, and a shorter response is zero-padded.
        for (int i = 0; i < juce::jmin (size, response.getNumSamples()); ++i)
            data[(size_t) i] = response.getSample (0, i);

        fft.performFrequencyOnlyForwardTransform (data.data());

        double sum = 0.0;
        int count = 0;

        // Bin 0 (DC) is skipped, and bins up to half the size cover frequencies below Nyquist.
        for (int bin = 1; bin < size / 2; ++bin)
        {
            // The bin's centre frequency is bin × sampleRate / 8192.
            const auto hz = (float) bin * (float) CabinetSynth::sampleRate / (float) size;

            if (hz >= lowHz && hz < highHz)
            {
                sum += (double) data[(size_t) bin] * data[(size_t) bin];
                ++count;
            }
        }

        // RMS magnitude of the bins in the band, floored at -200 dB. A band with no bins divides
        // by 1 and gives the floor.
        return juce::Decibels::gainToDecibels ((float) std::sqrt (sum / juce::jmax (1, count)), -200.0f);
    }

    juce::AudioBuffer<float> decode48kEntry (const juce::File& archive, int index)
    {
        double sampleRate = 0.0;
        auto buffer = LibraryFixtures::decodeEntry (archive, index, &sampleRate);
        // An entry at any other rate comes back empty, so the callers' check for samples also
        // checks the rate.
        return sampleRate == 48000.0 ? buffer : juce::AudioBuffer<float>();
    }

    /** One demo library for the whole suite: writing it is the slow part. */
    class DemoLibraryInstalled : public ::testing::Test
    {
    protected:
        // Runs once before the suite's tests; each test reads the same folder and outcome and must
        // not change them.
        static void SetUpTestSuite()
        {
            folders = std::make_unique<TestFolders>();
            outcome = DemoLibrary::install (folders->irFolder());
        }

        static void TearDownTestSuite() { folders.reset(); }

        static inline std::unique_ptr<TestFolders> folders;
        static inline DemoLibrary::Outcome outcome;
    };
}

TEST_F (DemoLibraryInstalled, ProcessorFindsEveryPlannedCabinetAndMicrophone)
{
    // One written file for DEFAULT.cab plus one for each planned own archive.
    EXPECT_EQ (outcome.written.size(), 1 + (int) DemoLibrary::ownArchivePlan().size());
    EXPECT_TRUE (outcome.failed.isEmpty());

    PluginAudioProcessor processor;

    auto expectPlan = [&] (const DemoLibrary::CabinetPlan& plan, bool fallback)
    {
        EXPECT_TRUE (processor.cabinetAvailable[plan.cabinet]) << plan.cabinet;
        // Fallback plans must be served by DEFAULT.cab and own-archive plans by their own files.
        EXPECT_EQ (processor.cabinetUsesDefaultArchive[plan.cabinet], fallback) << plan.cabinet;

        for (const auto& name : plan.microphones)
            EXPECT_TRUE (processor.microphoneAvailable[plan.cabinet][getMicrophoneIndex (name)]) << plan.cabinet << " " << name;
    };

    for (const auto& plan : DemoLibrary::fallbackPlan())
        expectPlan (plan, true);

    for (const auto& plan : DemoLibrary::ownArchivePlan())
        expectPlan (plan, false);

    // The default settings: cabinet 18 with "57" and cabinet 23 with "545D".
    EXPECT_TRUE (processor.microphoneAvailable[18][getMicrophoneIndex ("57")]);
    // Both default settings must be available; otherwise a fresh instance would start on a missing
    // response.
    EXPECT_TRUE (processor.microphoneAvailable[23][getMicrophoneIndex ("545D")]);
}

// Every cabinet of the list can be chosen and heard: all 35 are installed, each with at least two
// microphones, in at most 80 MB.
TEST_F (DemoLibraryInstalled, CoversEveryCabinetWithTwoMicrophonesOrMore)
{
    // The existing comment's limit of 35 cabinets and two microphones each is checked through the
    // processor's scan, not through the plan lists.
    PluginAudioProcessor processor;

    for (int cabinet = 0; cabinet < CabinetTables::numCabinets; ++cabinet)
    {
        EXPECT_TRUE (processor.cabinetAvailable[cabinet]) << cabinet;
        int microphones = 0;

        for (int m = 0; m < CabinetTables::numMicrophones; ++m)
            microphones += processor.microphoneAvailable[cabinet][m] ? 1 : 0;

        EXPECT_GE (microphones, 2) << cabinet;
    }

    juce::int64 bytes = 0;

    // Only the .cab files directly in the IR folder are counted; the search does not go into
    // subfolders.
    for (const auto& file : folders->irFolder().findChildFiles (juce::File::findFiles, false, "*.cab"))
        bytes += file.getSize();

    // 80 MB, counted as 80 × 1024 × 1024 bytes.
    EXPECT_LE (bytes, (juce::int64) 80 * 1024 * 1024);
}

// The whole path: the scan's catalogue, the token table and the engine's entry reader find and
// decode the response synthesised for each position, not one of its neighbours.
TEST_F (DemoLibraryInstalled, EngineReaderDecodesTheResponseOfEachPosition)
{
    const LibraryFixtures::ProcessorEntryReader engine;

    auto plans = DemoLibrary::fallbackPlan();
    plans.insert (plans.end(), DemoLibrary::ownArchivePlan().begin(), DemoLibrary::ownArchivePlan().end());

    for (const auto& plan : plans)
    {
        // The plan's last microphone, which in an own archive comes in the last block, furthest
        // from the archive's start.
        const auto m = getMicrophoneIndex (plan.microphones[plan.microphones.size() - 1]);

        // Three positions spread over the tokens; decoding a neighbour's response would fail the
        // correlation below.
        for (const auto* position : { "Z00_XC00_W00", "Z02_XL06_W01", "Z01_XR03_W02" })
        {
            SCOPED_TRACE (juce::String (plan.cabinet) + " " + CabinetTables::microphoneName (m) + " " + position);

            juce::AudioBuffer<float> decoded;
            ASSERT_EQ (engine.reader.read (plan.cabinet, m, position, decoded, 9600), IrEntryReader::Result::decoded);

            // The decoded response is the synthesised one up to the block's common scale.
            const auto expected = CabinetSynth::synthesise (plan.cabinet, m, position);
            double cross = 0.0, decodedEnergy = 0.0, expectedEnergy = 0.0;

            for (int i = 0; i < expected.getNumSamples(); ++i)
            {
                const auto a = (double) decoded.getSample (0, i), b = (double) expected.getSample (0, i);
                cross += a * b;
                decodedEnergy += a * a;
                expectedEnergy += b * b;
            }

            // Normalised cross-correlation, which ignores the block's common scale. 1 means the
            // same shape, and 0.9999 leaves room only for encoding error.
            EXPECT_GT (cross / std::sqrt (decodedEnergy * expectedEnergy), 0.9999);
        }
    }
}

TEST_F (DemoLibraryInstalled, EntriesAreQuietDecayingResponsesAt48kHz)
{
    const auto archive = folders->irFolder().getChildFile ("DEFAULT.cab");

    // Default-archive entries traced from the offsets: the first and a middle position of cabinet
    // 11's 57 block (folder at 2), the last position of cabinet 23's 545D block (folder at 239),
    // and the first and last of cabinet 18's blocks (folders at 476 and 594).
    for (int index : { 2 + 1, 2 + 60, 239 + 117, 476 + 1, 594 + 117 })
    {
        const auto response = decode48kEntry (archive, index);
        ASSERT_GT (response.getNumSamples(), 0) << index;
        EXPECT_LE (response.getNumSamples(), 9600);

        const auto peak = response.getMagnitude (0, response.getNumSamples());
        EXPECT_GT (peak, 0.05f) << index;
        // The small margin above 0.5 allows for rounding in encoding and decoding.
        EXPECT_LE (peak, 0.5f + 1.0e-6f) << index;

        const auto tail = response.getNumSamples() / 10;
        // The last tenth of the response must stay below a thousandth of the peak, 60 dB down.
        EXPECT_LT (response.getMagnitude (0, response.getNumSamples() - tail, tail), peak * 1.0e-3f) << index;
    }
}

TEST_F (DemoLibraryInstalled, RunningAgainLeavesEveryArchiveAsItIs)
{
    // Sizes and times are recorded in the order of `archives`, and the loop below walks that same
    // order.
    juce::Array<juce::int64> sizes;
    juce::Array<juce::Time> times;
    const auto archives = folders->irFolder().findChildFiles (juce::File::findFiles, false, "*.cab");

    for (const auto& file : archives)
    {
        sizes.add (file.getSize());
        times.add (file.getLastModificationTime());
    }

    const auto again = DemoLibrary::install (folders->irFolder());
    EXPECT_TRUE (again.written.isEmpty());
    // Every existing archive counts as skipped, and none is written.
    EXPECT_EQ (again.skipped.size(), archives.size());

    for (int i = 0; i < archives.size(); ++i)
    {
        EXPECT_EQ (archives[i].getSize(), sizes[i]);
        EXPECT_EQ (archives[i].getLastModificationTime(), times[i]);
    }
}

TEST (DemoLibrary, NeverReplacesAForeignArchive)
{
    TestFolders folders;
    const auto ir = folders.irFolder();
    ASSERT_TRUE (ir.createDirectory());

    // DEFAULT.cab plus the file of each own-archive plan, so every name the installer would write
    // already exists.
    juce::Array<juce::File> existing { ir.getChildFile ("DEFAULT.cab") };

    for (const auto& plan : DemoLibrary::ownArchivePlan())
        existing.add (ir.getChildFile (getCabinetFileName (plan.cabinet) + ".cab"));

    // Text files are not valid archives, so the test shows that install skips a file by its name
    // alone and keeps its contents.
    for (const auto& file : existing)
        ASSERT_TRUE (file.replaceWithText ("someone else's " + file.getFileName()));

    const auto outcome = DemoLibrary::install (ir);
    EXPECT_TRUE (outcome.written.isEmpty());
    EXPECT_EQ (outcome.skipped.size(), existing.size());

    for (const auto& file : existing)
        EXPECT_EQ (file.loadFileAsString(), "someone else's " + file.getFileName());

    // No extra files or folders may appear beside the existing ones.
    EXPECT_EQ (ir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), existing.size());
}

//==============================================================================
TEST (CabinetSynth, MovingTheMicrophoneChangesTheTone)
{
    const auto onAxis = CabinetSynth::synthesise (18, 0, "Z00_XC00_W00");

    // Each move changes the balance of the bands by more than a couple of decibels somewhere.
    for (const auto* moved : { "Z00_XR06_W00", "Z00_XL03_W00", "Z02_XC00_W00", "Z00_XC00_W02", "Z01_XR02_W01" })
    {
        const auto other = CabinetSynth::synthesise (18, 0, moved);
        float largest = 0.0f;

        for (const auto& [low, high] : { std::pair { 60.0f, 250.0f }, { 250.0f, 1000.0f }, { 1000.0f, 3000.0f }, { 3000.0f, 5000.0f }, { 5000.0f, 10000.0f } })
            largest = juce::jmax (largest, std::abs ((bandLevel (onAxis, low, high) - bandLevel (onAxis, 1000.0f, 3000.0f))
                                                     - (bandLevel (other, low, high) - bandLevel (other, 1000.0f, 3000.0f))));

        // Each band level is taken relative to 1–3 kHz, so a change in overall gain alone would
        // give 0 here.
        EXPECT_GT (largest, 2.0f) << moved;
    }

    // Off axis and at the cone's edge the top end falls away.
    const auto highs = [] (const juce::AudioBuffer<float>& r) { return bandLevel (r, 4000.0f, 10000.0f) - bandLevel (r, 200.0f, 1000.0f); };
    // The top end (4–10 kHz against 200 Hz–1 kHz) must drop by more than 3 dB at the W02 and XR06
    // positions.
    EXPECT_LT (highs (CabinetSynth::synthesise (18, 0, "Z00_XC00_W02")), highs (onAxis) - 3.0f);
    EXPECT_LT (highs (CabinetSynth::synthesise (18, 0, "Z00_XR06_W00")), highs (onAxis) - 3.0f);
}

TEST (CabinetSynth, CabinetsAndMicrophonesSoundDifferent)
{
    const auto reference = CabinetSynth::synthesise (18, 0, "Z00_XC00_W00");
    // Low end from 60–200 Hz, measured relative to 1–3 kHz.
    const auto lows = [] (const juce::AudioBuffer<float>& r) { return bandLevel (r, 60.0f, 200.0f) - bandLevel (r, 1000.0f, 3000.0f); };

    // A 4x12 has more low end than an open 2x10; a dark ribbon less top than a bright dynamic.
    EXPECT_GT (lows (reference), lows (CabinetSynth::synthesise (3, 0, "Z00_XC00_W00")) + 3.0f);

    const auto highs = [] (const juce::AudioBuffer<float>& r) { return bandLevel (r, 4000.0f, 10000.0f) - bandLevel (r, 200.0f, 1000.0f); };
    // Microphone index 0 on the same cabinet is the bright reference against VR2.
    EXPECT_GT (highs (reference), highs (CabinetSynth::synthesise (18, getMicrophoneIndex ("VR2"), "Z00_XC00_W00")) + 3.0f);

    // Sample of cabinets and microphones from both ends and the middle of the tables, all at one
    // off-axis position.
    for (int c : { 0, 3, 10, 18, 23, 34 })
        for (int m : { 0, 5, 11 })
        {
            const auto r = CabinetSynth::synthesise (c, m, "Z01_XL05_W01");
            EXPECT_EQ (r.getNumSamples(), CabinetSynth::lengthInSamples);
            // A finite peak shows that the response holds no NaN or infinity.
            EXPECT_TRUE (std::isfinite (r.getMagnitude (0, r.getNumSamples())));
        }
}
