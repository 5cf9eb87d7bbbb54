/*
 * Checks the impulse-response export in two stages: makeExportBuffer turns an engine response at
 * 48000 Hz into one channel at 44100 Hz, raised by 0.75 dB and held under a peak limit, and
 * writeWavFile writes such a buffer as a WAV file. The buffer tests feed raised-cosine pulses and
 * sines of known peak, then compare length, level, sign and pitch. The file tests read results
 * back through JUCE's WAV reader. They also check that a refused or failed write, including one
 * through a FullDisk stream that fails only when flushed, leaves the documents folder as it was.
 */
#include "common/FullDisk.h"
#include "common/TestFolders.h"
#include "editor/ImpulseResponseExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The engine's response length at 48000 Hz; at 44100 Hz the same time is 9644 × 44100 / 48000
    // = 8860.4, which the tests expect as 8860 samples.
    constexpr int engineLength = 9644;
    // Predicts every level below the limit, e.g. a peak of 0.5 comes out as 0.5451.
    constexpr float exportFactor = 1.0902376f; // 10^(0.75 / 20)
    // One step of a 24-bit sample, 2^-23 of full scale: the largest rounding a 24-bit round trip
    // may add.
    constexpr float oneStep24 = 1.0f / 8388608.0f;

    /** A smooth pulse over the whole response whose largest sample is peak: the interpolation
        keeps its peak to well within the tolerances below. */
    juce::AudioBuffer<float> smoothPulse (float peak, int length = engineLength)
    {
        juce::AudioBuffer<float> source (1, length);

        // The phase runs over length - 1 steps, so the pulse is zero at both ends and reaches peak
        // near the middle; a negative peak gives a negative pulse.
        for (int i = 0; i < length; ++i)
            source.setSample (0, i, peak * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (length - 1))));

        return source;
    }

    // Starts at zero phase; at 1000 Hz and 48000 Hz one period is 48 samples.
    juce::AudioBuffer<float> sine (double frequency, float amplitude, int length = engineLength, double rate = 48000.0)
    {
        juce::AudioBuffer<float> source (1, length);

        for (int i = 0; i < length; ++i)
            source.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

        return source;
    }

    // Reads channel 0 only, from the sample at from onwards; zero counts as non-negative, so a
    // steady sine gives two changes per period.
    int signChanges (const juce::AudioBuffer<float>& buffer, int from)
    {
        int changes = 0;

        for (int i = from + 1; i < buffer.getNumSamples(); ++i)
            if ((buffer.getSample (0, i - 1) < 0.0f) != (buffer.getSample (0, i) < 0.0f))
                ++changes;

        return changes;
    }

    // Left at zeros with an empty buffer when the file cannot be opened as WAV.
    struct ReadBack
    {
        double sampleRate = 0.0;
        unsigned int bitsPerSample = 0, numChannels = 0;
        juce::AudioBuffer<float> samples;
    };

    ReadBack readWav (const juce::File& file)
    {
        ReadBack result;
        juce::WavAudioFormat wav;
        // release() hands the stream to the reader, and the true argument has createReaderFor
        // delete it if the file is not a WAV it can read.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return result;

        result.sampleRate = reader->sampleRate;
        result.bitsPerSample = reader->bitsPerSample;
        result.numChannels = reader->numChannels;
        // Sized from the file itself, so a length or channel count that differs from the export
        // shows up in the checks.
        result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&result.samples, 0, (int) reader->lengthInSamples, 0, true, true);
        return result;
    }

    class ExportFileTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
        // Every file test writes to the same name in the test's documents folder.
        juce::File target() const { return folders.documents().getChildFile ("MyIR.wav"); }

        // The writes below go into the documents folder, so it is made before each test.
        void SetUp() override { folders.documents().createDirectory(); }
    };
}

//==============================================================================
TEST (ExportBuffer, LengthIsTheSourceAtTheFileRate)
{
    struct Row { int source, expected; };

    // Each row is floor(source × 44100 / 48000): 100 gives 91.875, so 91; 2 gives 1.8375, so 1; 1
    // gives 0.91875, so no samples at all.
    for (const auto row : { Row { 9644, 8860 }, Row { 48000, 44100 }, Row { 100, 91 }, Row { 2, 1 }, Row { 1, 0 }, Row { 0, 0 } })
    {
        EXPECT_EQ (ImpulseResponseExport::exportedLength (row.source), row.expected) << row.source;
        const auto exported = ImpulseResponseExport::makeExportBuffer (smoothPulse (0.5f, juce::jmax (row.source, 0)));
        EXPECT_EQ (exported.getNumSamples(), row.expected) << row.source;
        // An empty result has no channel, not one channel of zero samples.
        EXPECT_EQ (exported.getNumChannels(), row.expected > 0 ? 1 : 0) << row.source;
    }
}

TEST (ExportBuffer, PeakIsRaisedThenLimited)
{
    // The peak in, and whether the raised peak passes -0.1 dB and so is brought down to 0.9885.
    struct Row { float peak; bool limited; };

    const Row rows[] = {
        { 0.001f, false }, { 0.1f, false }, { 0.5f, false },
        { 0.9f, false },   // raised to 0.9812, -0.164 dB
        { 0.905f, false }, // raised to 0.9867, -0.117 dB
        { 0.91f, true },   // raised to 0.9921, -0.069 dB: limited below what the gain alone gives
        { 1.0f, true }, { 4.0f, true }, { -1.0f, true }, { -0.5f, false }
    };

    for (const auto row : rows)
    {
        const auto exported = ImpulseResponseExport::makeExportBuffer (smoothPulse (row.peak));
        // Unlimited peaks scale by the gain alone, e.g. 0.5 gives 0.5451; limited ones land on
        // peakLimit whatever the input, 4.0 and -1.0 included.
        const auto expected = row.limited ? ImpulseResponseExport::peakLimit : std::abs (row.peak) * exportFactor;
        // A relative tolerance of one part in ten thousand, since the smooth pulse keeps its peak
        // through the interpolation.
        EXPECT_NEAR (exported.getMagnitude (0, 0, exported.getNumSamples()), expected, expected * 1.0e-4f) << row.peak;

        // The sign of the response is kept.
        const auto middle = exported.getSample (0, exported.getNumSamples() / 2);
        // The middle sample lies near the pulse's peak, so its sign is the pulse's sign.
        EXPECT_EQ (middle < 0.0f, row.peak < 0.0f) << row.peak;
    }
}

TEST (ExportBuffer, SilenceStaysSilent)
{
    juce::AudioBuffer<float> silent (1, engineLength);
    silent.clear();
    const auto exported = ImpulseResponseExport::makeExportBuffer (silent);
    // Silence still gets the full resampled length.
    ASSERT_EQ (exported.getNumSamples(), 8860);
    // Exactly zero: neither the gain nor the limit may add anything to silence.
    EXPECT_EQ (exported.getMagnitude (0, 0, 8860), 0.0f);
}

TEST (ExportBuffer, ResamplingKeepsPitchAndLevel)
{
    // 1 kHz over 9644 samples at 48000 Hz is 200.9 periods; at 44100 Hz the same time is 8860
    // samples, so the tone keeps its pitch only if the rate was converted the right way round.
    const auto exported = ImpulseResponseExport::makeExportBuffer (sine (1000.0, 0.5f));
    const auto skip = 8; // the interpolator's start-up from silence
    // 2 × 1000 × 8852 / 44100 ≈ 401.5 changes; a pitch off by even one percent would move the
    // count by about 4, outside the tolerance of 2.
    const auto expectedChanges = 2.0 * 1000.0 * (8860 - skip) / 44100.0;
    EXPECT_NEAR ((double) signChanges (exported, skip), expectedChanges, 2.0);

    // 0.5 × 1.0902 ≈ 0.545 stays under the limit, so the tone's level is the gain alone.
    EXPECT_NEAR (exported.getMagnitude (0, skip, 8860 - skip), 0.5f * exportFactor, 0.01f);
}

TEST (ExportBuffer, OnlyTheFirstChannelIsExported)
{
    juce::AudioBuffer<float> stereo (2, engineLength);
    stereo.copyFrom (0, 0, smoothPulse (0.25f), 0, 0, engineLength);
    // The second channel would come out at 0.872; the check expects 0.2726, the first channel's
    // level.
    stereo.copyFrom (1, 0, smoothPulse (0.8f), 0, 0, engineLength);

    const auto exported = ImpulseResponseExport::makeExportBuffer (stereo);
    ASSERT_EQ (exported.getNumChannels(), 1);
    EXPECT_NEAR (exported.getMagnitude (0, 0, exported.getNumSamples()), 0.25f * exportFactor, 1.0e-4f);
}

//==============================================================================
TEST_F (ExportFileTest, WavReadsBackAs44100Hz24BitMono)
{
    // The sine's peak of 0.6 × 1.0902 ≈ 0.654 stays under the limit.
    const auto exported = ImpulseResponseExport::makeExportBuffer (sine (700.0, 0.6f));
    ASSERT_TRUE (ImpulseResponseExport::writeWavFile (target(), exported, 44100.0, 24));

    const auto back = readWav (target());
    EXPECT_EQ (back.sampleRate, 44100.0);
    EXPECT_EQ (back.bitsPerSample, 24u);
    EXPECT_EQ (back.numChannels, 1u);
    ASSERT_EQ (back.samples.getNumSamples(), 8860);

    // Each sample must come back within one 24-bit step of the buffer that was written.
    for (int i = 0; i < 8860; ++i)
        ASSERT_NEAR (back.samples.getSample (0, i), exported.getSample (0, i), oneStep24) << i;
}

TEST_F (ExportFileTest, LongerFileIsReplacedWhole)
{
    // A longer, louder, stereo file at another rate first: nothing of it may survive.
    ASSERT_TRUE (ImpulseResponseExport::writeWavFile (target(), sine (440.0, 0.9f, 96000), 48000.0, 24));
    // The second write replaces the first, so the size measured below is that of 96000 stereo
    // 16-bit frames, 384000 sample bytes.
    juce::AudioBuffer<float> stereo (2, 96000);
    stereo.clear();
    ASSERT_TRUE (ImpulseResponseExport::writeWavFile (target(), stereo, 48000.0, 16));
    const auto longSize = target().getSize();

    const auto exported = ImpulseResponseExport::makeExportBuffer (smoothPulse (0.3f));
    // The new export holds 8860 × 3 = 26580 sample bytes, far fewer than the old file.
    ASSERT_TRUE (ImpulseResponseExport::writeWavFile (target(), exported, 44100.0, 24));

    const auto fresh = folders.documents().getChildFile ("fresh.wav");
    // A write to a fresh name gives the bytes the replaced file must equal, so no tail of the
    // longer file may remain.
    ASSERT_TRUE (ImpulseResponseExport::writeWavFile (fresh, exported, 44100.0, 24));
    EXPECT_LT (target().getSize(), longSize);
    juce::MemoryBlock replaced, expected;
    ASSERT_TRUE (target().loadFileAsData (replaced));
    ASSERT_TRUE (fresh.loadFileAsData (expected));
    EXPECT_EQ (replaced, expected);

    const auto back = readWav (target());
    EXPECT_EQ (back.numChannels, 1u);
    EXPECT_EQ (back.samples.getNumSamples(), 8860);
}

TEST_F (ExportFileTest, RefusedTargetsWriteNothingAndLeaveNothingBehind)
{
    const auto exported = ImpulseResponseExport::makeExportBuffer (smoothPulse (0.3f));

    const auto plainFile = folders.documents().getChildFile ("not-a-folder");
    // A plain file where the rows below need a folder.
    ASSERT_TRUE (plainFile.replaceWithText ("x"));

    struct Row { const char* what; juce::File file; };

    // The rows give a target with no path, a folder, a path through a plain file and a path
    // through folders that do not exist.
    const Row rows[] = {
        { "cancelled dialog", juce::File() },
        { "a folder", folders.documents() },
        { "below a plain file", plainFile.getChildFile ("MyIR.wav") },
        { "below a missing folder", folders.documents().getChildFile ("missing/deeper/MyIR.wav") },
    };

    for (const auto& row : rows)
        EXPECT_FALSE (ImpulseResponseExport::writeWavFile (row.file, exported, 44100.0, 24)) << row.what;

    juce::Array<juce::File> left;
    // The search is recursive, so any temporary file or folder left anywhere below documents would
    // raise the count above one.
    folders.documents().findChildFiles (left, juce::File::findFilesAndDirectories, true);
    ASSERT_EQ (left.size(), 1);
    EXPECT_EQ (left[0], plainFile);
}

TEST_F (ExportFileTest, FailedWriterKeepsTheOldFileAndFreesItsStream)
{
    // 12 bits is a depth the WAV writer refuses: the stream it never took must still be freed
    // (the leak checker would report it), and the old file must survive.
    ASSERT_TRUE (target().replaceWithText ("an older export"));
    const auto exported = ImpulseResponseExport::makeExportBuffer (smoothPulse (0.3f));

    // The write must fail before it touches the old file's content.
    EXPECT_FALSE (ImpulseResponseExport::writeWavFile (target(), exported, 44100.0, 12));
    EXPECT_EQ (target().loadFileAsString(), "an older export");

    juce::Array<juce::File> left;
    folders.documents().findChildFiles (left, juce::File::findFilesAndDirectories, true);
    // Only the old target remains, with no temporary file beside it.
    EXPECT_EQ (left.size(), 1);
}

TEST_F (ExportFileTest, EmptySourceWritesNothing)
{
    const auto exported = ImpulseResponseExport::makeExportBuffer (juce::AudioBuffer<float>());
    EXPECT_EQ (exported.getNumChannels(), 0);
    // writeWavFile refuses a buffer with no channel and does not even create the target.
    EXPECT_FALSE (ImpulseResponseExport::writeWavFile (target(), exported, 44100.0, 24));
    EXPECT_FALSE (target().exists());
}

//==============================================================================
// A disk that fills up while the export writes: the writer holds the whole file in the stream's
// buffer, so the failure shows only when that is flushed. The write must report it, and the user's
// file must stay as it was, with nothing left beside it.
TEST_F (ExportFileTest, AWriteThatFailsOnFlushKeepsTheUsersFile)
{
    const auto exported = ImpulseResponseExport::makeExportBuffer (smoothPulse (0.3f));

    // From no room at all up to 26000 bytes, which is still less than the 26580 sample bytes the
    // export needs.
    for (const size_t room : { (size_t) 0, (size_t) 44, (size_t) 4096, (size_t) 26000 })
    {
        SCOPED_TRACE ("room for " + std::to_string (room) + " bytes");
        // Restored on each pass, since each pass must find the user's text untouched.
        ASSERT_TRUE (target().replaceWithText ("the user's own file"));
        // The counter is static and shared by the streams the opener makes, so it is reset before
        // each write.
        FullDisk::Stream::flushes = 0;

        const auto written = ImpulseResponseExport::writeWavFile (target(), exported, 44100.0, 24,
                                                                  FullDisk::Stream::opener (room));

        EXPECT_FALSE (written);
        // A flush must have been tried before the write reported its failure.
        EXPECT_GT (FullDisk::Stream::flushes, 0);
        EXPECT_EQ (target().loadFileAsString(), "the user's own file");

        juce::Array<juce::File> left;
        folders.documents().findChildFiles (left, juce::File::findFilesAndDirectories, true);
        // Only the target remains, so whatever the writer wrote into was removed.
        ASSERT_EQ (left.size(), 1);
        EXPECT_EQ (left[0], target());
    }

    // With room enough, the same stream writes the whole file.
    const auto written = ImpulseResponseExport::writeWavFile (target(), exported, 44100.0, 24,
                                                              FullDisk::Stream::opener (1 << 20));
    // 1 << 20 is 1048576 bytes of room, enough for the whole file.
    EXPECT_TRUE (written);
    EXPECT_EQ (readWav (target()).samples.getNumSamples(), 8860);
}
