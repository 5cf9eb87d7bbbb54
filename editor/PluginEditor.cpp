/*
 * Builds the fixed-size editor: the background picture at its shown size, the two slot panels, the
 * shared knobs, toggles, export selector and meters, laid out by fractions of a content area whose
 * top strip holds the menu bar. Slider callbacks set a value popup that is painted over the
 * children. The effect toggles keep the two stereo effects exclusive, but only for clicks. A timer
 * polls the processor for levels, arrow-pad steps, touch requests, playback preparation and
 * pending state restores, and applies them on the message thread. Export picks go to an exporter
 * the editor owns.
 */
#include "editor/PluginEditor.h"

#include "dsp/DSPmain.h"
#include "dsp/LevelCurves.h"
#include "editor/BackgroundPicture.h"
#include "editor/ValuePopupText.h"
#include "processor/EditorFactory.h"
#include "processor/PluginProcessor.h"

namespace
{
    // Bounds as fractions of the parent's width and height: the bass knob, for example, starts
    // 42.4% across and spans 4.5% of the width.
    struct Placement { double x, y, width, height; };

    constexpr Placement slotEditor1Bounds { 0.005, 0.11, 0.415, 0.88 };
    constexpr Placement slotEditor2Bounds { 0.577, 0.11, 0.415, 0.88 };
    constexpr Placement bassBounds        { 0.424, 0.19, 0.045, 0.12 };
    constexpr Placement midBounds         { 0.477, 0.24, 0.045, 0.12 };
    constexpr Placement trebleBounds      { 0.529, 0.19, 0.045, 0.12 };
    constexpr Placement freqBounds        { 0.424, 0.361, 0.045, 0.12 };
    constexpr Placement gainBounds        { 0.529, 0.361, 0.045, 0.12 };
    constexpr Placement volumeBounds      { 0.472, 0.505, 0.054, 0.13 };
    constexpr Placement listenBounds      { 0.471, 0.41, 0.055, 0.055 };
    constexpr Placement mixBounds         { 0.418, 0.735, 0.161, 0.06 };
    constexpr Placement wowfxBounds       { 0.419, 0.645, 0.075, 0.075 };
    constexpr Placement magicBounds       { 0.499, 0.645, 0.075, 0.075 };
    constexpr Placement exportBounds      { 0.453, 0.91, 0.08, 0.07 };
    constexpr Placement leftMeterBounds   { 0.424, 0.837, 0.147, 0.026 };
    constexpr Placement rightMeterBounds  { 0.424, 0.87, 0.147, 0.026 };

    // setBoundsRelative scales by the parent's size at the time of the call, so this only works
    // once the content component has its bounds, as it does in resized().
    void place (juce::Component* child, const Placement& p)
    {
        child->setBoundsRelative ((float) p.x, (float) p.y, (float) p.width, (float) p.height);
    }

    // Popup sizes in pixels: the knobs share one width and the mix slider has its own.
    constexpr int knobPopupWidth = 50, mixPopupWidth = 80, popupHeight = 15;
}

juce::Image PluginAudioProcessorEditor::scaledBackground (int width, int height) const
{
    // The editor is not resizable: the picture is decoded at exactly the size it is shown, and only
    // another size (which nothing asks for) is scaled from it.
    if (width <= 0 || height <= 0 || ! backgroundImage.isValid()
        || (width == backgroundImage.getWidth() && height == backgroundImage.getHeight()))
        return backgroundImage;

    // Reached only for a size that differs, and each call scales a new copy.
    return backgroundImage.rescaled (width, height, juce::Graphics::highResamplingQuality);
}

//==============================================================================
PluginAudioProcessorEditor::PluginAudioProcessorEditor (PluginAudioProcessor& p, juce::AudioProcessorValueTreeState& tree)
    : juce::AudioProcessorEditor (p), pluginProcessor (p), parameterTree (tree)
{
    // Only what the first paint shows is decoded on the way to it: the background at the size it
    // is shown, the pictures of what is visible; hidden parts decode theirs when they first show.
    backgroundImage = BackgroundPicture::get();
    backgroundComponent.setImage (backgroundImage, juce::RectanglePlacement::stretchToFit);

    slotEditor1 = std::make_unique<SlotEditor> (pluginProcessor, parameterTree, "1");
    slotEditor2 = std::make_unique<SlotEditor> (pluginProcessor, parameterTree, "2");

    bassKnob   = std::make_unique<KnobSlider> (parameterTree, "bass", 1);
    midKnob    = std::make_unique<KnobSlider> (parameterTree, "mid", 1);
    trebleKnob = std::make_unique<KnobSlider> (parameterTree, "treble", 1);
    freqKnob   = std::make_unique<KnobSlider> (parameterTree, "freq", 1);
    gainKnob   = std::make_unique<KnobSlider> (parameterTree, "gain", 1);
    volumeKnob = std::make_unique<KnobSlider> (parameterTree, "volume", 3);

    mixSlider = std::make_unique<LinearSlider> (parameterTree, "mix", 2);

    listenToggle = std::make_unique<ToggleButton> (parameterTree, "listen", 6);
    wowfxToggle  = std::make_unique<ToggleButton> (parameterTree, "wowfx", 2);
    magicToggle  = std::make_unique<ToggleButton> (parameterTree, "magic", 3);

    // exportTargetLimit is the selector's "DEFAULT" item ID; lower IDs are device targets, as the
    // exporter expects.
    exportSelector = std::make_unique<ComboButtonExp> (pluginProcessor, parameterTree, "export", exportTargetLimit);

    leftMeter  = std::make_unique<Meter>();
    rightMeter = std::make_unique<Meter>();

    // A person switching one stereo effect on switches the other off. What the host or a restore
    // brings stays as it comes, both on included (the engine then plays wowfx), as it does without
    // an editor.
    wowfxToggle->imageButton->onClick = [this]
    {
        // Only a click that turns wowfx on turns magic off. Changes that follow the parameter are
        // left alone, so both may stay on. The notification lets magic's listeners see the change.
        if (! wowfxToggle->isFollowingParameter() && wowfxToggle->imageButton->getToggleState())
            magicToggle->imageButton->setToggleState (false, juce::sendNotification);
    };

    // Mirror of the wowfx rule: only a click that turns magic on turns wowfx off.
    magicToggle->imageButton->onClick = [this]
    {
        if (! magicToggle->isFollowingParameter() && magicToggle->imageButton->getToggleState())
            wowfxToggle->imageButton->setToggleState (false, juce::sendNotification);
    };

    // The exporter is built before onChange is connected, so no pick can reach it before it
    // exists.
    exporter = std::make_unique<ImpulseResponseExporter> (pluginProcessor, *exportSelector, exportTargetLimit);
    exportSelector->comboBox.onChange = [this] { exportImpulseResponse(); };

    contentComponent = std::make_unique<juce::Component>();

    // The background is added first so it lies beneath every later child; the menu bar is added
    // after all of them, on top.
    for (auto* child : std::initializer_list<juce::Component*> {
             &backgroundComponent, slotEditor1.get(), slotEditor2.get(),
             bassKnob.get(), midKnob.get(), trebleKnob.get(), freqKnob.get(), gainKnob.get(), volumeKnob.get(),
             listenToggle.get(), mixSlider.get(), magicToggle.get(), wowfxToggle.get(), exportSelector.get(),
             leftMeter.get(), rightMeter.get() })
        contentComponent->addAndMakeVisible (child);

    menuBar = std::make_unique<kestrine::MenuComponent> (pluginProcessor.presetManager.get());
    contentComponent->addAndMakeVisible (menuBar.get());

    addAndMakeVisible (contentComponent.get());

    // The editor is the picture's shown width, and its shown height plus the menu bar's height.
    editorWidth = BackgroundPicture::shownArea().getWidth();
    editorHeight = BackgroundPicture::shownArea().getHeight() + menuBar->getHeight();
    // The content bounds are set before setSize, so the resized() that setSize triggers already
    // reads the final content size.
    contentComponent->setBounds (0, 0, editorWidth, editorHeight);
    setSize (editorWidth, editorHeight);

    for (auto* knob : { bassKnob.get(), midKnob.get(), trebleKnob.get() })
    {
        knob->slider->onValueChange = [this, knob] { showToneValue (*knob, ValuePopupText::toneLevel); };
        knob->slider->onDragStart   = [this, knob] { showToneValue (*knob, ValuePopupText::toneLevel); };
        knob->slider->onDragEnd     = [this] { hideValuePopup(); };
    }

    freqKnob->slider->onValueChange = [this] { showToneValue (*freqKnob, ValuePopupText::sweepFrequency); };
    freqKnob->slider->onDragStart   = [this] { showToneValue (*freqKnob, ValuePopupText::sweepFrequency); };
    freqKnob->slider->onDragEnd     = [this] { hideValuePopup(); };

    gainKnob->slider->onValueChange = [this] { showToneValue (*gainKnob, ValuePopupText::sweepGain); };
    gainKnob->slider->onDragStart   = [this] { showToneValue (*gainKnob, ValuePopupText::sweepGain); };
    gainKnob->slider->onDragEnd     = [this] { hideValuePopup(); };

    volumeKnob->slider->onValueChange = [this] { showVolumeValue (*volumeKnob); };
    volumeKnob->slider->onDragStart   = [this] { showVolumeValue (*volumeKnob); };
    volumeKnob->slider->onDragEnd     = [this] { hideValuePopup(); };

    mixSlider->slider->onValueChange = [this] { showMixValue (*mixSlider); };
    mixSlider->slider->onDragStart   = [this] { showMixValue (*mixSlider); };
    mixSlider->slider->onDragEnd     = [this] { hideValuePopup(); };

    // Fixed size: scaledBackground depends on the shown size never changing.
    setResizable (false, false);

    // The effects follow the output as it is now: a flag consumed by an earlier editor would
    // otherwise leave them enabled over a mono output until playback is prepared again.
    setStereoEffectsEnabled();

    // The timer starts last, so the first tick finds every child and the exporter built.
    startTimer (timerIntervalMs);
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    // Stopping the timer first keeps any tick from running while the child members are destroyed
    // after this body.
    stopTimer();
}

//==============================================================================
void PluginAudioProcessorEditor::resized()
{
    // The content component's size is read, not the editor's; the constructor makes them equal.
    const auto width = contentComponent->getWidth();
    const auto height = contentComponent->getHeight();
    // jmin keeps the background height from going negative when the content is shorter than the
    // menu bar.
    const auto menuHeight = juce::jmin (height, menuBar->getHeight());
    backgroundComponent.setBounds (0, menuHeight, width, height - menuHeight);

    // The picture is shown at exactly the size it was decoded at, so a full repaint copies it.
    backgroundComponent.setImage (scaledBackground (width, height - menuHeight), juce::RectanglePlacement::stretchToFit);

    place (slotEditor1.get(), slotEditor1Bounds);
    place (slotEditor2.get(), slotEditor2Bounds);
    place (bassKnob.get(), bassBounds);
    place (midKnob.get(), midBounds);
    place (trebleKnob.get(), trebleBounds);
    place (freqKnob.get(), freqBounds);
    place (gainKnob.get(), gainBounds);
    place (volumeKnob.get(), volumeBounds);
    place (listenToggle.get(), listenBounds);
    place (mixSlider.get(), mixBounds);
    place (wowfxToggle.get(), wowfxBounds);
    place (magicToggle.get(), magicBounds);
    place (exportSelector.get(), exportBounds);
    place (leftMeter.get(), leftMeterBounds);
    place (rightMeter.get(), rightMeterBounds);
}

// The popup is a grey rounded outline with the text centred on one line inside it, at the shared
// popupX and popupY.
void PluginAudioProcessorEditor::drawValuePopup (juce::Graphics& g, int width) const
{
    g.setColour (juce::Colour (0xff808080));
    g.drawRoundedRectangle ((float) popupX, (float) popupY, (float) width, (float) popupHeight, 3.0f, 1.0f);
    g.setColour (juce::Colour (0xff000000));
    g.drawFittedText (valuePopupText, popupX, popupY, width, popupHeight, juce::Justification::centred, 1, 0.0f);
}

// Drawn over the children so it sits above the knobs. If both flags are set, both popups use the
// same position and text, differing only in width.
void PluginAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (knobPopupVisible)
        drawValuePopup (g, knobPopupWidth);

    if (mixPopupVisible)
        drawValuePopup (g, mixPopupWidth);
}

//==============================================================================
void PluginAudioProcessorEditor::showToneValue (KnobSlider& knob, int mode)
{
    // The knob's position is relative to the content component, which sits at the editor's origin,
    // so the same numbers serve for painting here; the popup goes just above the knob's top-left
    // corner.
    popupX = knob.getX() + 1;
    popupY = knob.getY() - 13;
    valuePopupText = ValuePopupText::tone ((int) knob.slider->getValue(), mode, valuePopupText);
    knobPopupVisible = true;
    repaint();
}

void PluginAudioProcessorEditor::showVolumeValue (KnobSlider& knob)
{
    // A different offset from the tone knobs places the popup over the larger volume knob.
    popupX = knob.getX() + 7;
    popupY = knob.getY() - 14;
    valuePopupText = ValuePopupText::volume ((int) knob.slider->getValue());
    knobPopupVisible = true;
    repaint();
}

void PluginAudioProcessorEditor::showMixValue (LinearSlider& mix)
{
    // The popup is placed 57 pixels in from the slider's left and above it.
    popupX = mix.getX() + 57;
    popupY = mix.getY() - 16;
    valuePopupText = ValuePopupText::mix ((int) mix.slider->getValue());
    mixPopupVisible = true;
    repaint();
}

void PluginAudioProcessorEditor::hideValuePopup()
{
    // Any drag end clears both flags, whichever popup was showing.
    knobPopupVisible = false;
    mixPopupVisible = false;
    repaint();
}

void PluginAudioProcessorEditor::exportImpulseResponse()
{
    // Forwards to the exporter, which decides whether the pick starts an export.
    if (exporter != nullptr)
        exporter->exportImpulseResponse();
}

//==============================================================================
void PluginAudioProcessorEditor::setStereoEffectsEnabled()
{
    // The stereo effects are enabled only for exactly two output channels; mono or more than two
    // channels disables both toggles.
    const auto enable = pluginProcessor.getTotalNumOutputChannels() == 2;
    magicToggle->setEnabled (enable);
    wowfxToggle->setEnabled (enable);
}

void PluginAudioProcessorEditor::applyStateSync()
{
    // Both stay -1 unless takeStateSync reports a pending restore; without one, nothing here
    // changes.
    int cabinet1 = -1, cabinet2 = -1;

    if (! pluginProcessor.takeStateSync (cabinet1, cabinet2))
        return;

    // Both panels show the restored cabinets, and any open popup is hidden, since its value may no
    // longer hold.
    slotEditor1->selectStoredCabinet (cabinet1);
    slotEditor2->selectStoredCabinet (cabinet2);
    knobPopupVisible = false;
    mixPopupVisible = false;
    repaint();
}

void PluginAudioProcessorEditor::timerCallback()
{
    updateSlotDisplays();

    // Output levels are read in dB from the processor's atomics and converted to meter segments on
    // every tick.
    leftMeter->setLevel (decibelsToMeterSegments (pluginProcessor.outputLevelLeftDb.load()));
    rightMeter->setLevel (decibelsToMeterSegments (pluginProcessor.outputLevelRightDb.load()));

    // Arrow pads step on every second tick, half the timer's rate.
    if (tickCounter % 2 == 0)
        stepArrowPads();

    applyTouchRequests();

    // Cleared before the layout is read, so a preparation that comes in meanwhile is seen at the
    // next tick rather than lost.
    if (pluginProcessor.playbackPrepared.exchange (false))
        setStereoEffectsEnabled();

    applyStateSync();

    // The counter cycles from 0 to 9; only whether it is even is used here.
    tickCounter = (tickCounter + 1) % 10;
}

void PluginAudioProcessorEditor::updateSlotDisplays()
{
    // The processor works the slot levels out (the audio thread writes them too while the power
    // is off); both slot meters show what it stored.
    pluginProcessor.updateSlotLevels();

    // Repainted only when the marker on the screen is not where the slider is: a tick with nothing
    // changed paints nothing, and a move the mouse made is never left undrawn.
    for (auto* slot : { slotEditor1.get(), slotEditor2.get() })
        slot->aimJoystick->showMicAimX ((int) slot->aimJoystick->aimXSlider->getValue());

    slotEditor1->slotMeter->setLevel (decibelsToMeterSegments (pluginProcessor.slot1LevelDb.load()));
    slotEditor2->slotMeter->setLevel (decibelsToMeterSegments (pluginProcessor.slot2LevelDb.load()));
}

void PluginAudioProcessorEditor::stepArrowPads()
{
    // Each slot moves its microphone position in its arrow pad's current direction; the panel
    // handles the case where the direction means no move.
    for (auto* slot : { slotEditor1.get(), slotEditor2.get() })
        slot->stepMicPosition (slot->arrowJoystick->joystick->joystickDirection);
}

void PluginAudioProcessorEditor::applyTouchRequests()
{
    for (auto* slot : { slotEditor1.get(), slotEditor2.get() })
    {
        auto& touch = *slot->microTouch;

        // The flag is cleared before the value is used, so each request is applied once; a pending
        // value of -7 or lower is dropped without moving the slider.
        if (touch.micAimXRequested)
        {
            touch.micAimXRequested = false;

            // Async notification: the slider's listeners hear of the change later, on the message
            // thread.
            if (touch.pendingMicAimX > -7)
                slot->aimJoystick->aimXSlider->setValue (touch.pendingMicAimX, juce::sendNotificationAsync);
        }
    }
}

//==============================================================================
juce::AudioProcessorEditor* createPluginEditor (PluginAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree)
{
    // A new editor on each call, bound to the given processor and tree.
    return new PluginAudioProcessorEditor (processor, tree);
}
