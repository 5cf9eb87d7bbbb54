#pragma once

#include "library/CataloguedCabinet.h"
#include "library/SafeFile.h"
#include "processor/MenuAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

class DSPmain;

//==============================================================================
/** The system's one audio processor: one per plug-in instance, created by the shell through
    createPluginFilter. Owns the parameter tree, the impulse-response catalogue, the engine, the
    output gain stage and the levels the editor shows.
*/
class PluginAudioProcessor : public kestrine::MenuAudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    PluginAudioProcessor();
    ~PluginAudioProcessor() override;

    //==============================================================================
    /** Thread that prepares playback, or the audio thread after a block-size change. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    /** A mono or stereo main input with a mono or stereo main output. Any thread. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    //==============================================================================
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    /** How long the cabinet's response rings after the input stops. Any thread. */
    double getTailLengthSeconds() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    //==============================================================================
    /** Any thread. Sets the cabinet indices, then stateSyncPending. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Any thread. Applies a "parametros" state: one value per parameter of the layout (the first
        where the block repeats one) and the preset "path". Any other block, or one that fails the
        XML gate, changes no parameter. Either way the cabinet indices are set before
        stateSyncPending is raised for the last time.
    */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The type of the parameter tree and the root tag of every saved state. */
    static constexpr const char* stateType = "parametros";

    /** Takes a pending state sync: clears stateSyncPending and hands out the cabinet indices that
        the last save or restore left. False, with the arguments untouched, when nothing is pending,
        or when a restore is still under way (the flag then stays raised). Message thread, or any
        one thread that consumes the signal.
    */
    bool takeStateSync (int& cabinet1, int& cabinet2);

    //==============================================================================
    juce::AudioProcessorValueTreeState& getValueTreeState() override;
    juce::String getDataFolder() override;
    juce::String getUserPresetFolder() override;

    /** The folder above "IRfiles", made when missing. */
    static juce::File getIrRootFolder();

    /** Makes the folder when it does not exist, and returns it either way. */
    static juce::File createFolderIfMissing (const juce::File& folder);

    /** The output volume in decibels, from the current value of "volume". Any thread. */
    float volumeToDecibels() const;

    //==============================================================================
    // Signals for the editor's timer: written by exchange, consumed through takeStateSync. The
    // indices are stored before the flag is raised; an index of -1 means "not yet".
    std::atomic<bool> stateSyncPending { false };
    std::atomic<int> cabinet1Index { -1 }, cabinet2Index { -1 };
    std::atomic<bool> playbackPrepared { false };

    juce::AudioProcessorValueTreeState valueTreeState;
    std::unique_ptr<DSPmain> dspEngine;
    juce::dsp::Gain<float> outputGain;

    // Levels shown by the editor, written by one thread and read by another without a lock.
    // The slot levels have two writers, the editor's timer (updateSlotLevels) and the audio thread
    // while "power" is off; both write -100 whenever "power" is off, so neither undoes the other.
    std::atomic<float> slot1LevelDb { -100.0f }, slot2LevelDb { -100.0f };
    std::atomic<float> outputLevelLeftDb { -100.0f }, outputLevelRightDb { -100.0f };
    std::atomic<float> inputPeak { 0.0f };

    double blockSize = 1024.0;
    double currentSampleRate = 44100.0;

    //==============================================================================
    // The impulse-response catalogue: filled once by the constructor's scan, read-only afterwards.
    juce::Array<bool> cabinetUsesDefaultArchive;
    juce::StringArray cabinetArchiveNames;
    juce::Array<bool> cabinetAvailable;
    juce::Array<juce::Array<bool>> microphoneAvailable;
    juce::Array<juce::Array<int>> microphoneEntryOffsets;
    juce::Array<juce::Array<juce::StringArray>> positionTokens;
    juce::File irFolder;

    /** The identity of the archive file each cabinet's record was read from (unknown where the
        cabinet is unavailable), so that a load reads only the file the scan walked. */
    juce::Array<SafeFile::Identity> cabinetArchiveIdentities;

    /** What the scan found in each cabinet's archive, as a load carries it, so that a load that
        finds another file in its place can tell whether that file holds the same. */
    juce::Array<CataloguedCabinet> cataloguedCabinets;

    /** A slot's level (slot 1 or 2) in decibels, floor -100: the input peak through the slot's
        impulse-response peak, level and balance weight; -100 without input (a peak below 0.001)
        or while "power" is off. Reads atomics only; any thread. */
    float slotLevelDb (int slot) const;

    /** Stores both slot levels in slot1LevelDb and slot2LevelDb. The editor's timer; message thread. */
    void updateSlotLevels();

    /** The "volume" listener: sets the output gain's target. Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    static BusesProperties stereoInOut();

    /** Sizes the catalogue tables and clears every entry. */
    void resetCatalogue();

    /** Records what irFolder holds in the catalogue tables. */
    void scanCabinetArchives();

    /** Stores the cabinet indices from "cabinets1" and "cabinets2", then raises stateSyncPending. */
    void publishCabinetIndices();

    // The output gain's target, handed from whichever thread changed "volume" to the audio thread,
    // which applies it to outputGain at the start of its gain stage.
    std::atomic<float> outputGainTarget { 0.0f };
    std::atomic<float>* volumeParameter = nullptr;
    std::atomic<float>* powerParameter = nullptr;
    std::atomic<float>* cabinets1Parameter = nullptr;
    std::atomic<float>* cabinets2Parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessor)
};

