#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** Builds the layout of the 42 host parameters in host order. Called once, by the processor's
    constructor.
*/
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The 14 entries of the "export" choice: 13 device targets, then "DEFAULT". */
const juce::StringArray& getExportTargetNames();

/** The 12 microphone names, the choice texts of "microphones1" and "microphones2". */
const juce::StringArray& getMicrophoneNames();

/** The 35 cabinet display names, the choice texts of "cabinets1" and "cabinets2". */
const juce::StringArray& getCabinetDisplayNames();

//==============================================================================
/** The volume curve: an integer volume value 0..100 to decibels, -50 dB at 0, 0 dB at 50 and +6 dB
    at 100, computed in single precision. Used for "volume", "volume1" and "volume2". Any thread.
*/
float volumeCurveDecibels (int volumeValue) noexcept;

/** Decibels to the number of lit segments (0..11) of an LED meter. Any thread. */
int decibelsToMeterSegments (float decibels) noexcept;

/** Decibels to a linear gain, in single precision; 0 for -100 dB and below. */
float decibelsToGain (float decibels) noexcept;
