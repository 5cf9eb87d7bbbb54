#include "editor/SlotEditor.h"

#include "dsp/DSPmain.h"
#include "dsp/ParameterIds.h"
#include "editor/SlotTables.h"
#include "library/CabinetTables.h"
#include "library/PositionId.h"
#include "menubar/UrlOpener.h"
#include "processor/PluginProcessor.h"

namespace
{
    // The cabinets a slot falls back to when the one a state stored is not installed: the
    // defaults of slot 1 and slot 2.
    constexpr int fallbackCabinetId1 = 19;
    constexpr int fallbackCabinetId2 = 24;
}

juce::URL SlotEditor::partnerShopPage()
{
    // A placeholder inside the top-level domain reserved for examples until there is a shop.
    return juce::URL ("https://shop.kestrine.example/tarnwick/cabinets/");
}

juce::String SlotEditor::cabinetsParameterId() const
{
    return ParameterIds::slotParameterId (ParameterIds::cabinetsStem, slotText == "1" ? 1 : 2);
}

bool SlotEditor::refusalsSuspended() const
{
    return processor->stateSyncPending.load() || correctingMicrophone
        || cabinetSelector->isShowingWithoutWriting() || microphoneSelector->isShowingWithoutWriting();
}

bool SlotEditor::isCabinetInstalled (int cabinetIndex) const
{
    return juce::isPositiveAndBelow (cabinetIndex, processor->cabinetAvailable.size())
        && processor->cabinetAvailable[cabinetIndex];
}

bool SlotEditor::isMicrophoneInstalled (int cabinetIndex, int microphoneIndex) const
{
    if (! juce::isPositiveAndBelow (cabinetIndex, processor->microphoneAvailable.size()))
        return false;

    const auto& row = processor->microphoneAvailable.getReference (cabinetIndex);
    return juce::isPositiveAndBelow (microphoneIndex, row.size()) && row[microphoneIndex];
}

void SlotEditor::setSliderValue (juce::Slider& slider, int value, juce::NotificationType notification)
{
    slider.setValue ((double) value, notification);
}

//==============================================================================
void SlotEditor::cabinetSelectionChanged()
{
    auto& box = cabinetSelector->comboBox;
    const auto id = box.getSelectedId();

    // Only a person's pick is refused or corrected; what follows the parameter or what the panel
    // shows itself is taken as it comes and writes nothing.
    const auto picked = ! refusalsSuspended();

    if (isCabinetInstalled (id - 1))
    {
        selectedCabinet = id;
    }
    else if (id > 0 && picked && id != selectedCabinet
             && juce::isPositiveAndBelow (selectedCabinet - 1, CabinetTables::numCabinets))
    {
        // Going back runs this handler again at once, for the previous choice, which that run
        // takes as it is (even one a restore brought that is not installed): only this outer run
        // opens the page, so a refusal opens it once.
        box.setSelectedId (selectedCabinet, juce::sendNotificationSync);
        kestrine::UrlOpener::open (partnerShopPage());
    }

    // A picked cabinet that lacks the microphone shown gets its first installed one. The shown
    // cabinet and microphone are the ones that count: the accepted ones may lag behind them.
    const auto shownIndex = box.getSelectedId() - 1;
    const auto shownMicrophone = microphoneSelector->comboBox.getSelectedId() - 1;

    if (picked && isCabinetInstalled (shownIndex) && ! isMicrophoneInstalled (shownIndex, shownMicrophone))
    {
        auto first = CabinetTables::numMicrophones - 1;

        for (int m = 0; m < CabinetTables::numMicrophones; ++m)
        {
            if (isMicrophoneInstalled (shownIndex, m))
            {
                first = m;
                break;
            }
        }

        // The panel's own correction is no user's choice: for a cabinet without any installed
        // microphone it is not refused and opens no page.
        const juce::ScopedValueSetter<bool> correcting (correctingMicrophone, true);
        microphoneSelector->comboBox.setSelectedId (first + 1, juce::sendNotificationSync);
    }

    cabinetArchiveName = juce::isPositiveAndBelow (shownIndex, processor->cabinetArchiveNames.size())
                             ? processor->cabinetArchiveNames[shownIndex]
                             : juce::String();
    cabinetPicture->showCabinet (cabinetArchiveName.substring (0, 3));

    loadSelectedIR();
}

void SlotEditor::microphoneSelectionChanged()
{
    auto& box = microphoneSelector->comboBox;
    const auto id = box.getSelectedId();

    if (isMicrophoneInstalled (selectedCabinet - 1, id - 1))
    {
        selectedMicrophone = id;
    }
    else if (id > 0 && ! refusalsSuspended() && id != selectedMicrophone
             && juce::isPositiveAndBelow (selectedMicrophone - 1, CabinetTables::numMicrophones))
    {
        // The selector shows the previous microphone at once; its own notification comes later and
        // finds the accepted microphone, so the page opens once.
        box.setSelectedId (selectedMicrophone, juce::sendNotificationAsync);
        kestrine::UrlOpener::open (partnerShopPage());
    }

    updateMicrophone();
}

void SlotEditor::updateMicrophone()
{
    microphoneName = microphoneSelector->comboBox.getText();
    microphonePicture->showMicrophone (microphoneName,
                                       (int) micDegreeSlider->slider->getValue(),
                                       (int) aimJoystick->aimXSlider->getValue(),
                                       (int) aimJoystick->aimZSlider->getValue());
    loadSelectedIR();
}

void SlotEditor::loadSelectedIR()
{
    const auto cabinet = cabinetSelector->comboBox.getSelectedId() - 1;
    const auto microphone = microphoneSelector->comboBox.getSelectedId() - 1;

    // A selector that shows nothing has no entry to load.
    if (! juce::isPositiveAndBelow (cabinet, CabinetTables::numCabinets)
        || ! juce::isPositiveAndBelow (microphone, CabinetTables::numMicrophones))
        return;

    const auto position = positionId ((int) aimJoystick->aimZSlider->getValue(),
                                      (int) aimJoystick->aimXSlider->getValue(),
                                      (int) micDegreeSlider->slider->getValue());

    processor->dspEngine->loadIR (cabinet, microphone, position, slotText);
}

void SlotEditor::syncFromParameters()
{
    const auto cabinet = (int) parameterTree->getRawParameterValue (cabinetsParameterId())->load();
    selectedCabinet = cabinet + 1;

    cabinetArchiveName = juce::isPositiveAndBelow (cabinet, processor->cabinetArchiveNames.size())
                             ? processor->cabinetArchiveNames[cabinet]
                             : juce::String();
    cabinetPicture->showCabinet (cabinetArchiveName.substring (0, 3));

    selectedMicrophone = microphoneSelector->comboBox.getSelectedId();

    microphoneName = microphoneSelector->comboBox.getText();
    microphonePicture->showMicrophone (microphoneName,
                                       (int) micDegreeSlider->slider->getValue(),
                                       (int) aimJoystick->aimXSlider->getValue(),
                                       (int) aimJoystick->aimZSlider->getValue());
}

//==============================================================================
void SlotEditor::applyEasymode()
{
    setSliderValue (*aimJoystick->aimZSlider, 0, juce::sendNotification);

    if (const auto place = SlotTables::easyModePosition ((int) easymodePanel->easyModeSlider->slider->getValue()))
    {
        setSliderValue (*aimJoystick->aimXSlider, place->micAimX, juce::sendNotification);
        setSliderValue (*micDegreeSlider->slider, place->micDegree, juce::sendNotification);
    }
}

void SlotEditor::stepMicPosition (int direction)
{
    auto& xSlider = *aimJoystick->aimXSlider;
    auto& zSlider = *aimJoystick->aimZSlider;
    const SlotTables::Position from { (int) xSlider.getValue(), (int) zSlider.getValue() };
    const auto to = SlotTables::step (direction, from);

    if (to.micAimZ != from.micAimZ)
        setSliderValue (zSlider, to.micAimZ, juce::sendNotificationAsync);

    if (to.micAimX != from.micAimX)
        setSliderValue (xSlider, to.micAimX, juce::sendNotificationAsync);
}

void SlotEditor::releaseJoystick()
{
    auto& knob = *arrowJoystick->joystick;
    knob.joystickDirection = JoystickComponent::none;
    knob.knobOffset = {};
    knob.repaint();
}

void SlotEditor::selectStoredCabinet (int cabinetIndex)
{
    // Before a save or restore has stored one, the index is -1: nothing to show yet.
    if (! juce::isPositiveAndBelow (cabinetIndex, CabinetTables::numCabinets))
        return;

    const auto id = isCabinetInstalled (cabinetIndex) ? cabinetIndex + 1
                                                      : (slotText == "2" ? fallbackCabinetId2 : fallbackCabinetId1);

    // The timer has taken the restore's flag by now; what a restore brings is still shown as it
    // comes, never refused, and the parameter keeps what the restore stored.
    cabinetSelector->showWithoutWriting (id);
}

//==============================================================================
void SlotEditor::moveLinkedCut (KnobSlider& movedKnob, KnobSlider& otherKnob, int& movedLast, int& otherLast)
{
    const auto change = (int) (movedKnob.slider->getValue() - (double) movedLast);
    const auto otherValue = juce::jlimit (0, 100, otherLast - change);

    // The other knob's own notification comes later; its last value is taken now, so that drag
    // events arriving before that notification move it from where it is, not from where it was.
    otherLast = otherValue;
    setSliderValue (*otherKnob.slider, otherValue, juce::sendNotification);
}
