#pragma once

#include "editor/widgets/AimJoystick.h"
#include "editor/widgets/ArrowJoystick.h"
#include "editor/widgets/Cabinets.h"
#include "editor/widgets/ComboButtonGroupCab.h"
#include "editor/widgets/ComboButtonMic.h"
#include "editor/widgets/Easymode.h"
#include "editor/widgets/KnobSlider.h"
#include "editor/widgets/LinearSlider.h"
#include "editor/widgets/Meter.h"
#include "editor/widgets/MicroTouch.h"
#include "editor/widgets/Microphones.h"
#include "editor/widgets/Overlays.h"
#include "editor/widgets/ToggleButton.h"

#include <array>

class PluginAudioProcessor;

//==============================================================================
/** The panel of one cabinet slot: cabinet and microphone selectors, the microphone position
    controls over the cabinet picture, the slot's knobs and switches and its level meter, laid out
    by fractions of the panel's size (slot "1" on the left of the editor, any other slot its
    mirror image). It keeps a person's picks valid against the installed impulse responses (what
    comes from the parameters is shown as it comes and never written back) and asks the engine for
    the slot's impulse response whenever the cabinet, the microphone or the microphone position may
    have changed. It paints nothing but the value pop-up of its knobs.

    Message thread only: construction, layout, painting and every reaction. Parameter changes from
    other threads reach the controls through their attachments on the message thread.
*/
class SlotEditor : public juce::Component
{
public:
    /** The processor and its tree are not owned and must outlive the panel. */
    SlotEditor (PluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree, const juce::String& slotText);
    ~SlotEditor() override;

    //==============================================================================
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    /** Shows the pop-up above a knob with its value's text (type 1 volume, 2 pan, 3 offset,
        4 low cut, 5 high cut; any other type keeps the text). */
    void showKnobValue (KnobSlider& knob, int type);

    /** Hides the pop-up. */
    void hideKnobValue();

    //==============================================================================
    /** The reactions, called by the controls' callbacks. */
    void cabinetSelectionChanged();
    void microphoneSelectionChanged();
    void updateMicrophone();

    /** Asks the engine for the impulse response of the shown cabinet, microphone and position. A
        selector that shows nothing loads nothing. Returns when the engine has rendered. */
    void loadSelectedIR();

    /** Selection state and pictures from the parameters; loads nothing. */
    void syncFromParameters();

    /** Puts the microphone at the easy-mode slider's place. The panel calls it for a person's
        switching easy mode on and a person's move of the easy-mode slider while it is on. */
    void applyEasymode();

    /** One step of the microphone in a direction of the arrow pad's knob (0..5); the editor
        window's timer calls it every second tick. */
    void stepMicPosition (int direction);

    /** Returns the arrow pad's knob to rest. */
    void releaseJoystick();

    /** Shows a cabinet that a state save or restore stored (0..34), or the slot's fallback cabinet
        when that one is not installed. Called by the editor window's timer once it has taken a
        pending state sync from the processor; the choice it makes is never refused, opens no page
        and writes nothing: the parameter keeps the stored cabinet (the engine plays the same
        fallback for it by itself). An index outside 0..34 is ignored. */
    void selectStoredCabinet (int cabinetIndex);

    /** Moves the other cut knob by the moved knob's change in the opposite direction. */
    void moveLinkedCut (KnobSlider& movedKnob, KnobSlider& otherKnob, int& movedLast, int& otherLast);

    //==============================================================================
    /** The children that resized places. */
    enum class Child
    {
        bypassToggle, cabinetSelector, microphoneSelector, cabinetPicture, microphonePicture,
        easyOverlay, bypassOverlay, aimJoystick, arrowJoystick, micDegreeSlider, microTouch,
        slotMeter, phaseSlider, swapToggle, easymodePanel, volumeKnob, panKnob, offsetKnob,
        lowcutKnob, linkcutToggle, highcutKnob
    };

    struct Placement
    {
        Child child;
        juce::Rectangle<float> bounds;   // x, y, width, height as fractions of the panel
    };

    static constexpr int numPlacedChildren = 21;

    /** The layout of a slot text: slot "1" has its cabinet picture on the left, every other slot
        text the mirror image. */
    static const std::array<Placement, numPlacedChildren>& layoutFor (const juce::String& slotText);

    /** The child that a row of the layout places. */
    juce::Component& getChild (Child);

    /** The partner shop's page, opened when a cabinet or microphone that is not installed is
        chosen. */
    static juce::URL partnerShopPage();

    //==============================================================================
    std::unique_ptr<::ToggleButton> bypassToggle;
    std::unique_ptr<AimJoystick> aimJoystick;
    std::unique_ptr<ArrowJoystick> arrowJoystick;
    std::unique_ptr<Meter> slotMeter;
    std::unique_ptr<ComboButtonGroupCab> cabinetSelector;
    PluginAudioProcessor* processor;
    juce::AudioProcessorValueTreeState* parameterTree;
    juce::String slotText;
    std::unique_ptr<Bypass> bypassOverlay;
    std::unique_ptr<EasyOverlay> easyOverlay;
    std::unique_ptr<Cabinets> cabinetPicture;
    std::unique_ptr<Microphones> microphonePicture;
    std::unique_ptr<MicroTouch> microTouch;
    std::unique_ptr<ComboButtonMic> microphoneSelector;
    std::unique_ptr<LinearSlider> micDegreeSlider;
    std::unique_ptr<KnobSlider> volumeKnob;
    std::unique_ptr<KnobSlider> panKnob;
    std::unique_ptr<KnobSlider> offsetKnob;
    std::unique_ptr<KnobSlider> lowcutKnob;
    std::unique_ptr<KnobSlider> highcutKnob;
    std::unique_ptr<::ToggleButton> linkcutToggle;
    std::unique_ptr<LinearSlider> phaseSlider;
    std::unique_ptr<::ToggleButton> swapToggle;
    std::unique_ptr<Easymode> easymodePanel;

    juce::String cabinetArchiveName;
    juce::String microphoneName;
    juce::String linkcutParameterId { "linkcut0" };
    int lastLowcutValue = 50, lastHighcutValue = 50;
    int draggedCut = 0;
    int selectedCabinet = -1;
    int selectedMicrophone = -1;
    int popupX = 0, popupY = 0;
    juce::String valuePopupText;
    bool valuePopupVisible = false;

private:
    void attachHandlers();
    void lowcutValueChanged();
    void highcutValueChanged();
    void swapStateChanged();
    void swapClicked (::ToggleButton& swap);
    void arrowStateChanged (juce::ShapeButton&, int direction);

    /** True while a choice must be accepted as it comes, being no person's pick: a state restore
        is pending, a selector is following its parameter or showing what the panel chose (the
        cabinet a restore stored), or the panel is correcting the microphone itself. */
    bool refusalsSuspended() const;

    bool isCabinetInstalled (int cabinetIndex) const;
    bool isMicrophoneInstalled (int cabinetIndex, int microphoneIndex) const;

    /** Sets a slider to a whole value; an asynchronous notification runs its callbacks later. */
    static void setSliderValue (juce::Slider&, int value, juce::NotificationType);

    juce::String cabinetsParameterId() const;

    bool correctingMicrophone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotEditor)
};
