#include "editor/ImpulseResponseExport.h"

#include <juce_audio_formats/juce_audio_formats.h>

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
                       double sampleRate, int bitDepth, const ExportFileStream::Opener& openStream)
    {
        if (file == juce::File() || file.isDirectory() || buffer.getNumChannels() < 1)
            return false;

        juce::TemporaryFile temporary (file);
        auto stream = openStream (temporary.getFile());

        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate,
                                 juce::AudioChannelSet::canonicalChannelSet (buffer.getNumChannels()),
                                 bitDepth, {}, 0));

        // Without a writer the stream is still ours, and goes with this scope.
        if (writer == nullptr)
            return false;

        // The writer owns the stream from here on; it is still asked for its status below.
        auto* output = stream.release();

        auto complete = writer->writeFromFloatArrays (buffer.getArrayOfReadPointers(),
                                                      buffer.getNumChannels(), buffer.getNumSamples());

        // A whole response fits in the stream's buffer, so nothing has reached the file yet and no
        // failure could have shown. The writer puts its header in, the stream writes everything
        // out, and only then does its status tell whether the file is complete.
        complete = writer->flush() && complete;
        output->flush();
        complete = complete && output->getStatus().wasOk();
        const auto completeSize = output->getPosition();

        // Closing writes the same header once more, over bytes the file already holds.
        writer.reset();

        // The user's file is replaced only by a complete one; anything else goes with the
        // temporary file, and the user's file stays as it was.
        return complete
            && temporary.getFile().getSize() >= completeSize
            && temporary.overwriteTargetFileWithTemporary();
    }
}
