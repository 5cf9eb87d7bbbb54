/*
 * Sets up one plug-in instance and answers the host's fixed questions. The constructor builds the
 * parameter tree and caches raw pointers to four parameters. It then prepares the preset manager
 * and scans the impulse-response folder into the catalogue tables. Only after that does it create
 * the engine, which keeps pointers to those tables. The folder helpers place shared data, user
 * presets and impulse responses under the special folders, and the other overrides report no MIDI,
 * one program, mono or stereo buses and a tail one impulse response long.
 */
#include "processor/PluginProcessor.h"
#include "dsp/DSPmain.h"
#include "dsp/ParameterIds.h"
#include "processor/EditorFactory.h"
#include "processor/Parameters.h"
#include "processor/SpecialFolders.h"
#include "presets/PresetManager.h"

namespace
{
    const juce::String productFolderName { "Tarnwick Quellin Edition" };
}

juce::AudioProcessor::BusesProperties PluginAudioProcessor::stereoInOut()
{
    // Both buses start stereo and enabled; isBusesLayoutSupported also lets the host switch either
    // one to mono.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

//==============================================================================
PluginAudioProcessor::PluginAudioProcessor()
    : juce::AudioProcessor (stereoInOut()),
      kestrine::MenuAudioProcessor (&valueTreeState),
      valueTreeState (*this, nullptr, stateType, createParameterLayout())
{
    // The tree keeps these atomics for its whole lifetime, so later reads from any thread, such as
    // slotLevelDb's, need no lookup by ID.
    volumeParameter    = valueTreeState.getRawParameterValue (ParameterIds::volume);
    powerParameter     = valueTreeState.getRawParameterValue (ParameterIds::power);
    cabinets1Parameter = valueTreeState.getRawParameterValue (ParameterIds::slotParameterId (ParameterIds::cabinetsStem, 1));
    cabinets2Parameter = valueTreeState.getRawParameterValue (ParameterIds::slotParameterId (ParameterIds::cabinetsStem, 2));

    // Starts silent with no ramp, so nothing is heard until the gain stage applies a target taken
    // from "volume".
    outputGain.setGainLinear (0.0f);
    outputGain.setRampDurationSeconds (0.0);

    createPresetManager();
    presetManager->resetCompareStates();
    presetManager->powerParameterId = ParameterIds::power;
    // The initial preset is selected only after the compare states are reset and the manager knows
    // which parameter is power.
    presetManager->selectInitialPreset();

    // The tables are sized, the folder made and the scan run before the engine exists, because the
    // engine is handed pointers to all of them and the catalogue is read-only after this scan.
    resetCatalogue();
    irFolder = createFolderIfMissing (getIrRootFolder().getChildFile ("IRfiles"));
    scanCabinetArchives();

    // These are pointers, not copies, so the catalogue and the folder must outlive the engine;
    // this is why the destructor resets dspEngine first.
    dspEngine = std::make_unique<DSPmain> (valueTreeState, &positionTokens, &microphoneEntryOffsets,
                                           &irFolder, &cabinetUsesDefaultArchive, &cabinetArchiveIdentities,
                                           &cataloguedCabinets);

    // Registered last, once the engine exists; parameterChanged is what sets the output gain's
    // target.
    valueTreeState.addParameterListener (ParameterIds::volume, this);
}

PluginAudioProcessor::~PluginAudioProcessor()
{
    // The engine's worker reads the catalogue and the folder, which are declared after it and so
    // would go first: the engine, and with it the worker, goes before them.
    dspEngine.reset();
}

//==============================================================================
juce::AudioProcessorValueTreeState& PluginAudioProcessor::getValueTreeState() { return valueTreeState; }

// Common application data, then Kestrine, then the product folder, returned as a path string; the
// folder is not created here.
juce::String PluginAudioProcessor::getDataFolder()
{
    return SpecialFolders::commonApplicationData()
        .getChildFile ("Kestrine")
        .getChildFile (productFolderName)
        .getFullPathName();
}

// Same pattern as getDataFolder but under the per-user data folder, ending in Presets/User; it is
// not created here either.
juce::String PluginAudioProcessor::getUserPresetFolder()
{
    return SpecialFolders::userApplicationData()
        .getChildFile ("Kestrine")
        .getChildFile (productFolderName)
        .getChildFile ("Presets")
        .getChildFile ("User")
        .getFullPathName();
}

// Sits under Kestrine/Tarnwick rather than the product folder; a failed createDirectory is not
// reported, and the File is returned anyway.
juce::File PluginAudioProcessor::getIrRootFolder()
{
    auto folder = SpecialFolders::commonApplicationData().getChildFile ("Kestrine").getChildFile ("Tarnwick");

    if (! folder.exists())
        folder.createDirectory();

    return folder;
}

// The result of createDirectory is ignored, so the caller gets the path whether or not the folder
// could be made.
juce::File PluginAudioProcessor::createFolderIfMissing (const juce::File& folder)
{
    if (! folder.exists())
        folder.createDirectory();

    return folder;
}

//==============================================================================
const juce::String PluginAudioProcessor::getName() const     { return "Tarnwick Quellin Edition"; }
bool PluginAudioProcessor::acceptsMidi() const               { return false; }
bool PluginAudioProcessor::producesMidi() const              { return false; }
bool PluginAudioProcessor::isMidiEffect() const              { return false; }
int PluginAudioProcessor::getNumPrograms()                   { return 1; }
int PluginAudioProcessor::getCurrentProgram()                { return 0; }
void PluginAudioProcessor::setCurrentProgram (int)           {}
const juce::String PluginAudioProcessor::getProgramName (int) { return {}; }
void PluginAudioProcessor::changeProgramName (int, const juce::String&) {}
void PluginAudioProcessor::releaseResources()                {}
bool PluginAudioProcessor::hasEditor() const                 { return true; }

// The cabinet's response rings on after the input stops; a host that stops the plug-in on silence
// or ends a render at the last note would cut its decay.
double PluginAudioProcessor::getTailLengthSeconds() const
{
    // Length in samples over the response's own sample rate, so the tail in seconds does not
    // depend on the session's rate.
    return DSPmain::irLength / DSPmain::irSampleRate;
}

juce::AudioProcessorEditor* PluginAudioProcessor::createEditor()
{
    return createPluginEditor (*this, valueTreeState);
}

bool PluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The engine convolves one or two channels: a wider input would pass unprocessed, so the host
    // down-mixes it or refuses the plug-in.
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        // Exact set comparison: a disabled bus or any wider layout fails.
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    // Input and output are checked separately, so mono-in with stereo-out and stereo-in with
    // mono-out are also accepted.
    return monoOrStereo (layouts.getMainInputChannelSet()) && monoOrStereo (layouts.getMainOutputChannelSet());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginAudioProcessor();
}
