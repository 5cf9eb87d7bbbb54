#pragma once

#include "editor/ImpulseResponseExporter.h"
#include "editor/SlotEditor.h"
#include "editor/widgets/ComboButtonExp.h"
#include "editor/widgets/KnobSlider.h"
#include "editor/widgets/LinearSlider.h"
#include "editor/widgets/Meter.h"
#include "editor/widgets/ToggleButton.h"
#include "menubar/MenuComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PluginAudioProcessor;

//==============================================================================
/** The editor window of one processor instance: the background picture under the menu bar, both
    slot panels, the tone knobs, the balance slider, the stereo-effect and listen switches, the
    export selector and the output meters, at a fixed 1163 x 541 pixels. Its 128 ms timer is the only
    road from the audio side to the screen: it polls levels and flags of the processor and the
    engine, drives every meter, the aim displays and the arrow pads, and applies state restores and
    playback changes to the controls. Message thread.
*/
class PluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::Timer
{
public:
    PluginAudioProcessorEditor (PluginAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~PluginAudioProcessorEditor() override;

    //==============================================================================
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    /** The value pop-ups of the global controls. */
    void showToneValue (KnobSlider& knob, int mode);
    void showVolumeValue (KnobSlider& knob);
    void showMixValue (LinearSlider& slider);
    void hideValuePopup();

    /** The export selector's onChange. */
    void exportImpulseResponse();

    static constexpr int timerIntervalMs = 128;

    //==============================================================================
    // Children and state, public so that tests and benchmarks can reach them as the timer does.
    PluginAudioProcessor& pluginProcessor;
    juce::AudioProcessorValueTreeState& parameterTree;

    /** The background picture at the size it is shown (half the compiled-in picture's size). */
    juce::Image backgroundImage;
    juce::ImageComponent backgroundComponent;

    std::unique_ptr<SlotEditor> slotEditor1, slotEditor2;
    std::unique_ptr<KnobSlider> bassKnob, midKnob, trebleKnob, freqKnob, gainKnob, volumeKnob;
    std::unique_ptr<LinearSlider> mixSlider;
    std::unique_ptr<ToggleButton> listenToggle, wowfxToggle, magicToggle;
    std::unique_ptr<ComboButtonExp> exportSelector;
    std::unique_ptr<Meter> leftMeter, rightMeter;

    int editorWidth = 0, editorHeight = 0;

    /** The selector's reaction and the save dialog of the export; the dialog closes with it. */
    std::unique_ptr<ImpulseResponseExporter> exporter;

    int popupX = 0, popupY = 0;
    juce::String valuePopupText;
    bool knobPopupVisible = false, mixPopupVisible = false;
    int tickCounter = 0;

    std::unique_ptr<kestrine::MenuComponent> menuBar;
    std::unique_ptr<juce::Component> contentComponent;

    const int exportTargetLimit = 14;

private:
    void updateSlotDisplays();
    void stepArrowPads();
    void applyTouchRequests();
    void setStereoEffectsEnabled();
    void applyStateSync();
    void drawValuePopup (juce::Graphics&, int width) const;
    juce::Image scaledBackground (int width, int height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessorEditor)
};
