#include "editor/ImpulseResponseExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    /** Passes everything on to a stream it does not own. */
    class PassOnStream final : public juce::OutputStream
    {
    public:
        explicit PassOnStream (juce::OutputStream& s) : stream (s) {}

        void flush() override                                     { stream.flush(); }
        bool setPosition (juce::int64 position) override           { return stream.setPosition (position); }
        juce::int64 getPosition() override                         { return stream.getPosition(); }
        bool write (const void* data, size_t numBytes) override    { return stream.write (data, numBytes); }
        bool writeRepeatedByte (juce::uint8 byte, size_t count) override { return stream.writeRepeatedByte (byte, count); }

    private:
        juce::OutputStream& stream;

        JUCE_DECLARE_NON_COPYABLE (PassOnStream)
    };
}

namespace ImpulseResponseExport
{
    int exportedLength (int sourceSamples) noexcept
    {
        return sourceSamples > 0 ? (int) ((double) sourceSamples * (fileSampleRate / sourceSampleRate)) : 0;
    }

    juce::AudioBuffer<float> makeExportBuffer (const juce::AudioBuffer<float>& source)
    {
        const auto length = exportedLength (source.getNumSamples());

        if (source.getNumChannels() < 1 || length < 1)
            return {};

        juce::AudioBuffer<float> result (1, length);
        result.clear();

        // The interpolator is told how much source there is, so its look-ahead past the last sample
        // reads zeros rather than memory beyond the buffer.
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        interpolator.process (sourceSampleRate / fileSampleRate, source.getReadPointer (0),
                              result.getWritePointer (0), length, source.getNumSamples(), 0);

        juce::dsp::Gain<float> exportGain;
        exportGain.prepare ({ fileSampleRate, (juce::uint32) length, 1 });
        exportGain.setRampDurationSeconds (0.0);
        exportGain.setGainDecibels (gainDecibels);
        juce::dsp::AudioBlock<float> block (result);
        exportGain.process (juce::dsp::ProcessContextReplacing<float> (block));

        const auto peak = result.getMagnitude (0, length);

        if (peak > 0.0f && juce::jmax (-100.0f, juce::Decibels::gainToDecibels (peak)) > limitThresholdDecibels)
            result.applyGain (peakLimit / peak);

        return result;
    }

    bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer,
                       double sampleRate, int bitDepth, const SafeFile::OutputStream::Opener& openStream)
    {
        if (buffer.getNumChannels() < 1)
            return false;

        return SafeFile::replaceWhole (
            file,
            [&buffer, sampleRate, bitDepth] (juce::OutputStream& stream)
            {
                // The writer deletes the stream it is given, and this one must outlive it: the
                // replacement flushes it and asks its status only once the writer has closed. So
                // the writer gets a stand-in that passes everything on.
                auto standIn = std::make_unique<PassOnStream> (stream);

                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    wav.createWriterFor (standIn.get(), sampleRate,
                                         juce::AudioChannelSet::canonicalChannelSet (buffer.getNumChannels()),
                                         bitDepth, {}, 0));

                // Without a writer the stand-in is still ours, and goes with this scope.
                if (writer == nullptr)
                    return false;

                standIn.release();

                auto complete = writer->writeFromFloatArrays (buffer.getArrayOfReadPointers(),
                                                              buffer.getNumChannels(), buffer.getNumSamples());
                complete = writer->flush() && complete;

                // Closing writes the same header once more, over bytes the file already holds.
                writer.reset();
                return complete;
            },
            openStream);
    }
}
