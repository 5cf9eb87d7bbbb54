#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "library/SafeFile.h"

//==============================================================================
/** The sound and file halves of the impulse-response export: the engine's last combined response
    (48000 Hz, before its final scale) turned into what a hardware device loads, a 44100 Hz, 24-bit,
    one-channel WAV file. Free of any window or dialog so that both halves can be checked alone.
    Message thread.
*/
namespace ImpulseResponseExport
{
    constexpr double sourceSampleRate = 48000.0;
    constexpr double fileSampleRate = 44100.0;
    constexpr int fileBitDepth = 24;

    /** Raised by this much so that a response sits as loud in a device as it plays here. */
    constexpr float gainDecibels = 0.75f;

    /** A response whose peak is above this after the gain is brought down to peakLimit. */
    constexpr float limitThresholdDecibels = -0.1f;
    constexpr float peakLimit = 0.9885f;

    /** Samples at the file's rate for a source of the given length: 8860 for 9644. */
    int exportedLength (int sourceSamples) noexcept;

    /** Resamples the first channel of the source to the file's rate, raises it by gainDecibels
        through a gain stage without a ramp and limits the peak. An empty source gives an empty
        buffer (no channels, no samples).

        The gain stage is the export's own: the engine's stage of that name is prepared again by
        whichever thread prepares playback, so using it here would race with that thread.
    */
    juce::AudioBuffer<float> makeExportBuffer (const juce::AudioBuffer<float>& source);

    /** Writes every channel of the buffer as a WAV file of the given rate and depth, replacing the
        file whole or not at all (SafeFile::replaceWhole): a target that cannot be written, a writer
        that cannot be made or a write that fails at any point (a full disk included) leaves
        whatever was there before untouched. True when the file was written. The stream comes from
        openStream (tests put in one that fails).
    */
    bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer,
                       double sampleRate, int bitDepth,
                       const SafeFile::OutputStream::Opener& openStream = SafeFile::OutputStream::open);
}
