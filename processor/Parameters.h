#pragma once

#include "dsp/LevelCurves.h"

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
