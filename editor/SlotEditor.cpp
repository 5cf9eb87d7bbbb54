/*
 * Builds one cabinet slot's panel and keeps its controls working together. The constructor creates
 * each child in stacking order, wires every callback in attachHandlers, sets the overlays from the
 * switches, syncs the selection from the parameters, and seeds the last cut values. The knob
 * callbacks share one value pop-up, which paintOverChildren draws above the children. The cut
 * knobs remember their last values so that a person's drag can move the linked partner, and the
 * easy-mode switches and slider reach applyEasymode only through a person's action. resized places
 * the children from one of two fixed tables of fractions, chosen by the slot text.
 */
#include "editor/SlotEditor.h"

#include "dsp/ParameterIds.h"
#include "editor/SlotTables.h"
#include "editor/ValuePopup.h"
#include "processor/PluginProcessor.h"

// The processor and tree are kept as non-owning pointers; the slot text names the slot in every
// parameter id and picks the layout.
SlotEditor::SlotEditor (PluginAudioProcessor& p, juce::AudioProcessorValueTreeState& tree, const juce::String& slot)
    : processor (&p),
      parameterTree (&tree),
      slotText (slot)
{
    using namespace ParameterIds;
    // Each slot's controls attach to their own parameters: the id is the shared stem followed by
    // the slot text, such as "1".
    const auto id = [this] (const char* stem) { return juce::String (stem) + slotText; };

    // Later children lie on top of earlier ones.
    bypassToggle = std::make_unique<::ToggleButton> (tree, id (bypassStem), 1);
    addAndMakeVisible (*bypassToggle);

    // The selector gets the address of the processor's availability data, so it reads the current
    // data rather than a copy taken here.
    cabinetSelector = std::make_unique<ComboButtonGroupCab> (p, tree, id (cabinetsStem), &p.cabinetAvailable);
    addAndMakeVisible (*cabinetSelector);

    // The microphone selector reads the panel's selectedCabinet through its address, so it always
    // sees the cabinet this panel currently has chosen.
    microphoneSelector = std::make_unique<ComboButtonMic> (p, tree, id (microphonesStem), &selectedCabinet,
                                                          &p.microphoneAvailable, &p.cabinetUsesDefaultArchive);
    addAndMakeVisible (*microphoneSelector);

    cabinetPicture = std::make_unique<Cabinets> (slotText);
    addAndMakeVisible (*cabinetPicture);

    microphonePicture = std::make_unique<Microphones> (slotText);
    addAndMakeVisible (*microphonePicture);

    microTouch = std::make_unique<MicroTouch> (tree, slotText);
    addAndMakeVisible (*microTouch);

    easyOverlay = std::make_unique<EasyOverlay> (slotText);
    // Added hidden; its visibility is set from the swap switch once the handlers exist.
    addChildComponent (*easyOverlay);

    bypassOverlay = std::make_unique<Bypass> (slotText);
    // Also added hidden; it is shown below only when the bypass switch is already on.
    addChildComponent (*bypassOverlay);

    aimJoystick = std::make_unique<AimJoystick> (tree, id (micAimXStem), id (micAimZStem));
    addAndMakeVisible (*aimJoystick);

    // Both joysticks attach to the same two aim parameters, so moving either one moves the other
    // through the tree.
    arrowJoystick = std::make_unique<ArrowJoystick> (tree, id (micAimXStem), id (micAimZStem));
    addAndMakeVisible (*arrowJoystick);

    micDegreeSlider = std::make_unique<LinearSlider> (tree, id (micDegreeStem), 1);
    addAndMakeVisible (*micDegreeSlider);

    volumeKnob = std::make_unique<KnobSlider> (tree, id (volumeStem), 2);
    panKnob = std::make_unique<KnobSlider> (tree, id (panStem), 2);
    offsetKnob = std::make_unique<KnobSlider> (tree, id (offsetStem), 2);
    lowcutKnob = std::make_unique<KnobSlider> (tree, id (lowcutStem), 2);
    highcutKnob = std::make_unique<KnobSlider> (tree, id (highcutStem), 2);

    // The five knobs are made first and added together, so they stack in this order above the
    // earlier children.
    for (auto* knob : { volumeKnob.get(), panKnob.get(), offsetKnob.get(), lowcutKnob.get(), highcutKnob.get() })
        addAndMakeVisible (*knob);

    linkcutToggle = std::make_unique<::ToggleButton> (tree, id (linkcutStem), 4);
    addAndMakeVisible (*linkcutToggle);

    phaseSlider = std::make_unique<LinearSlider> (tree, id (phaseStem), 3);
    addAndMakeVisible (*phaseSlider);

    swapToggle = std::make_unique<::ToggleButton> (tree, id (swapStem), 5);
    addAndMakeVisible (*swapToggle);

    easymodePanel = std::make_unique<Easymode> (&tree, slotText);
    addChildComponent (*easymodePanel);

    slotMeter = std::make_unique<Meter>();
    addAndMakeVisible (*slotMeter);

    // Clicks and state changes only report later changes, so the visibility for the state the
    // switches start in is set by hand right after.
    attachHandlers();

    const auto easyMode = swapToggle->imageButton->getToggleState();
    easymodePanel->setVisible (easyMode);
    easyOverlay->setVisible (easyMode);

    if (bypassToggle->imageButton->getToggleState())
        bypassOverlay->setVisible (true);

    // Runs after the handlers exist and before the cut values are read, so the knobs hold the
    // values they are shown with.
    syncFromParameters();

    // Seeded from the synced knobs rather than left at the default 50, so the first linked drag
    // measures its change from the value actually shown.
    lastLowcutValue = (int) lowcutKnob->slider->getValue();
    lastHighcutValue = (int) highcutKnob->slider->getValue();
}

SlotEditor::~SlotEditor() = default;

//==============================================================================
void SlotEditor::attachHandlers()
{
    // Both a value change and the start of a drag show the pop-up. The knob is captured by
    // reference, which is valid because the panel owns the knob for its whole life.
    const auto showOnChange = [this] (KnobSlider& knob, int type)
    {
        knob.slider->onValueChange = [this, &knob, type] { showKnobValue (knob, type); };
        knob.slider->onDragStart = [this, &knob, type] { showKnobValue (knob, type); };
    };

    showOnChange (*volumeKnob, SlotTables::volumePopup);
    // Volume and pan only hide the pop-up when a drag ends; the offset below also reloads the
    // slot.
    volumeKnob->slider->onDragEnd = [this] { hideKnobValue(); };

    showOnChange (*panKnob, SlotTables::panPopup);
    panKnob->slider->onDragEnd = [this] { hideKnobValue(); };

    showOnChange (*offsetKnob, SlotTables::offsetPopup);

    // The offset shifts the entry inside the slot buffer as it is loaded, so the slot is loaded
    // again once the drag has settled on a value.
    offsetKnob->slider->onDragEnd = [this]
    {
        hideKnobValue();
        loadSelectedIR();
    };

    // Replaces the "linkcut0" default with this slot's id before any cut callback can read it.
    linkcutParameterId = ParameterIds::linkcutStem + slotText;

    lowcutKnob->slider->onValueChange = [this] { lowcutValueChanged(); };
    lowcutKnob->slider->onDragStart = [this]
    {
        // draggedCut is 1 while the low cut is dragged, 2 for the high cut and 0 otherwise; the
        // value handlers link the knobs only for the knob being dragged.
        draggedCut = 1;
        showKnobValue (*lowcutKnob, SlotTables::lowcutPopup);
    };
    lowcutKnob->slider->onDragEnd = [this]
    {
        draggedCut = 0;
        hideKnobValue();
    };

    highcutKnob->slider->onValueChange = [this] { highcutValueChanged(); };
    highcutKnob->slider->onDragStart = [this]
    {
        draggedCut = 2;
        showKnobValue (*highcutKnob, SlotTables::highcutPopup);
    };
    highcutKnob->slider->onDragEnd = [this]
    {
        draggedCut = 0;
        hideKnobValue();
    };

    // Pairs each arrow of the pad with its direction code for the one shared state handler.
    const std::pair<ArrowButton*, int> arrows[] = { { arrowJoystick->upArrow.get(), SlotTables::up },
                                                    { arrowJoystick->leftArrow.get(), SlotTables::left },
                                                    { arrowJoystick->rightArrow.get(), SlotTables::right },
                                                    { arrowJoystick->downArrow.get(), SlotTables::down } };

    for (const auto& [arrow, direction] : arrows)
    {
        auto& button = arrow->shapeButton;
        // The direction is copied by init-capture because a structured binding cannot be captured
        // directly under C++17.
        button.onStateChange = [this, &button, direction = direction] { arrowStateChanged (button, direction); };
    }

    bypassToggle->imageButton->onClick = [this]
    {
        // The overlay follows the switch's state after each click, on or off.
        bypassOverlay->setVisible (bypassToggle->imageButton->getToggleState());
    };

    cabinetSelector->comboBox.onChange = [this] { cabinetSelectionChanged(); };
    microphoneSelector->comboBox.onChange = [this] { microphoneSelectionChanged(); };

    // Any change of the degree or of either aim axis updates the microphone, so the two joysticks
    // and the slider all end up in updateMicrophone.
    micDegreeSlider->slider->onValueChange = [this] { updateMicrophone(); };
    aimJoystick->aimXSlider->onValueChange = [this] { updateMicrophone(); };
    aimJoystick->aimZSlider->onValueChange = [this] { updateMicrophone(); };

    // The easy-mode panel and overlay follow the switch whoever moves it. The microphone goes to
    // the easy-mode place only when a person switches easy mode on, with either switch, or moves
    // the slider while it is on: a host or a restore that brings easy mode on keeps the microphone
    // where it puts it.
    swapToggle->imageButton->onStateChange = [this] { swapStateChanged(); };

    // Both switches share one click handler, which sorts out which of them a person actually
    // clicked.
    for (auto* swap : { swapToggle.get(), easymodePanel->easyModeSwap.get() })
        swap->imageButton->onClick = [this, swap] { swapClicked (*swap); };

    easymodePanel->easyModeSlider->slider->onValueChange = [this]
    {
        // Acts only while easy mode is on and the slider is not being moved by its parameter, that
        // is, only on a person's move.
        if (swapToggle->imageButton->getToggleState() && ! easymodePanel->easyModeSlider->isFollowingParameter())
            applyEasymode();
    };
}

// The low cut's value handler links the knobs only during a drag; the last values are passed by
// reference so that moveLinkedCut can update both of them.
void SlotEditor::lowcutValueChanged()
{
    // A host moving the dragged knob meanwhile moves that knob alone; the drag goes on from there.
    if (draggedCut == 1 && ! lowcutKnob->isFollowingParameter())
    {
        // A non-zero linkcut parameter value means the two cut knobs are linked.
        if (parameterTree->getRawParameterValue (linkcutParameterId)->load() != 0.0f)
            moveLinkedCut (*lowcutKnob, *highcutKnob, lastLowcutValue, lastHighcutValue);

        showKnobValue (*lowcutKnob, SlotTables::lowcutPopup);
    }

    // Recorded on every change, including host changes and changes outside a drag, so the next
    // linked step is measured from the value now shown. For example, if a host sets the knob to 30
    // and the person then drags it to 33, the change is 3.
    lastLowcutValue = (int) lowcutKnob->slider->getValue();
}

void SlotEditor::highcutValueChanged()
{
    // The mirror of the low cut's handler, with the roles of the two knobs swapped.
    if (draggedCut == 2 && ! highcutKnob->isFollowingParameter())
    {
        if (parameterTree->getRawParameterValue (linkcutParameterId)->load() != 0.0f)
            moveLinkedCut (*highcutKnob, *lowcutKnob, lastHighcutValue, lastLowcutValue);

        showKnobValue (*highcutKnob, SlotTables::highcutPopup);
    }

    lastHighcutValue = (int) highcutKnob->slider->getValue();
}

void SlotEditor::swapStateChanged()
{
    // Runs on every hover, press and release of the switch too.
    const auto on = swapToggle->imageButton->getToggleState();
    // The easy-mode panel and overlay follow the switch both ways.
    easymodePanel->setVisible (on);
    easyOverlay->setVisible (on);

    // Switching easy mode off loads the slot again from the selectors and the position.
    if (! on)
        loadSelectedIR();
}

void SlotEditor::swapClicked (::ToggleButton& swap)
{
    // A click reaches both switches: the one clicked, and the other through the parameter they
    // share, which only follows it.
    if (! swap.isFollowingParameter() && swap.imageButton->getToggleState())
        applyEasymode();
}

void SlotEditor::arrowStateChanged (juce::ShapeButton& button, int direction)
{
    // A press steps the microphone once; any other state, such as hover or release, returns the
    // pad's knob to rest.
    if (button.getState() == juce::Button::buttonDown)
        stepMicPosition (direction);
    else
        releaseJoystick();
}

//==============================================================================
void SlotEditor::showKnobValue (KnobSlider& knob, int type)
{
    // The pop-up sits 4 px right of the knob and 19 px above it, in panel coordinates. A knob at
    // (100, 200) puts the pop-up at (104, 181).
    popupX = knob.getX() + 4;
    popupY = knob.getY() - 19;
    // The previous text is passed in so that a type without a table keeps what was already shown.
    valuePopupText = SlotTables::popupText (type, (int) knob.slider->getValue(), valuePopupText);
    valuePopupVisible = true;
    // The pop-up is drawn in paintOverChildren, so a repaint is needed to show it or take it away.
    repaint();
}

void SlotEditor::hideKnobValue()
{
    valuePopupVisible = false;
    repaint();
}

void SlotEditor::paintOverChildren (juce::Graphics& g)
{
    if (valuePopupVisible)
        ValuePopup::draw (g, popupX, popupY, valuePopupText);
}

//==============================================================================
const std::array<SlotEditor::Placement, SlotEditor::numPlacedChildren>& SlotEditor::layoutFor (const juce::String& slot)
{
    using C = Child;

    // Both tables are built once, on the first call. They hold fractions of the panel's size: in a
    // panel 500 px wide, the volume knob's x of 0.09 becomes 45 px.
    static const std::array<Placement, numPlacedChildren> left { {
        { C::bypassToggle,       { 0.007f, 0.02f, 0.164f, 0.064f } },
        { C::cabinetSelector,    { 0.182f, 0.034f, 0.427f, 0.04f } },
        { C::microphoneSelector, { 0.615f, 0.034f, 0.115f, 0.04f } },
        { C::cabinetPicture,     { 0.025f, 0.084f, 0.71f, 0.6394f } },
        { C::microphonePicture,  { 0.025f, 0.084f, 0.71f, 0.6394f } },
        { C::easyOverlay,        { 0.025f, 0.084f, 0.71f, 0.6394f } },
        { C::bypassOverlay,      { 0.025f, 0.084f, 0.71f, 0.6394f } },
        { C::aimJoystick,        { 0.761f, 0.089f, 0.2f, 0.208f } },
        { C::arrowJoystick,      { 0.765f, 0.335f, 0.2f, 0.208f } },
        { C::micDegreeSlider,    { 0.766f, 0.59f, 0.192f, 0.065f } },
        { C::microTouch,         { 0.025f, 0.084f, 0.71f, 0.6394f } },
        { C::slotMeter,          { 0.171f, 0.737f, 0.43f, 0.034f } },
        { C::phaseSlider,        { 0.019f, 0.732f, 0.1f, 0.05f } },
        { C::swapToggle,         { 0.783f, 0.65f, 0.164f, 0.064f } },
        { C::easymodePanel,      { 0.735f, 0.04f, 0.265f, 0.7f } },
        { C::volumeKnob,         { 0.09f, 0.83f, 0.12f, 0.12f } },
        { C::panKnob,            { 0.261f, 0.83f, 0.12f, 0.12f } },
        { C::offsetKnob,         { 0.432f, 0.83f, 0.12f, 0.12f } },
        { C::lowcutKnob,         { 0.603f, 0.83f, 0.12f, 0.12f } },
        { C::linkcutToggle,      { 0.705375f, 0.935f, 0.09f, 0.05f } },
        { C::highcutKnob,        { 0.774f, 0.83f, 0.12f, 0.12f } } } };

    // The mirror image is not exact: the pictures and overlays start a little left of the
    // microphone picture and the touch area, as the background picture's frame requires.
    static const std::array<Placement, numPlacedChildren> right { {
        { C::bypassToggle,       { 0.828f, 0.0199f, 0.164f, 0.064f } },
        { C::cabinetSelector,    { 0.262f, 0.034f, 0.427f, 0.04f } },
        { C::microphoneSelector, { 0.695f, 0.034f, 0.115f, 0.04f } },
        { C::cabinetPicture,     { 0.257f, 0.084f, 0.7027f, 0.6394f } },
        { C::microphonePicture,  { 0.265f, 0.084f, 0.7027f, 0.6394f } },
        { C::easyOverlay,        { 0.257f, 0.084f, 0.7027f, 0.6394f } },
        { C::bypassOverlay,      { 0.257f, 0.084f, 0.7027f, 0.6394f } },
        { C::aimJoystick,        { 0.0375f, 0.089f, 0.2f, 0.208f } },
        { C::arrowJoystick,      { 0.039f, 0.336f, 0.2f, 0.208f } },
        { C::micDegreeSlider,    { 0.038f, 0.59f, 0.192f, 0.065f } },
        { C::microTouch,         { 0.265f, 0.084f, 0.7027f, 0.6394f } },
        { C::slotMeter,          { 0.393f, 0.738f, 0.43f, 0.034f } },
        { C::phaseSlider,        { 0.839f, 0.732f, 0.1f, 0.05f } },
        { C::swapToggle,         { 0.05f, 0.65f, 0.164f, 0.064f } },
        { C::easymodePanel,      { 0.0f, 0.04f, 0.265f, 0.7f } },
        { C::volumeKnob,         { 0.09f, 0.83f, 0.12f, 0.12f } },
        { C::panKnob,            { 0.261f, 0.83f, 0.12f, 0.12f } },
        { C::offsetKnob,         { 0.432f, 0.83f, 0.12f, 0.12f } },
        { C::lowcutKnob,         { 0.603f, 0.83f, 0.12f, 0.12f } },
        { C::linkcutToggle,      { 0.705375f, 0.935f, 0.09f, 0.05f } },
        { C::highcutKnob,        { 0.774f, 0.83f, 0.12f, 0.12f } } } };

    // Only the exact text "1" gets the left layout; any other slot text gets the right one.
    return slot == "1" ? left : right;
}

juce::Component& SlotEditor::getChild (Child child)
{
    // Each enumerator has its own case, so the code after the switch is reached only for a value
    // outside the enum.
    switch (child)
    {
        case Child::bypassToggle:       return *bypassToggle;
        case Child::cabinetSelector:    return *cabinetSelector;
        case Child::microphoneSelector: return *microphoneSelector;
        case Child::cabinetPicture:     return *cabinetPicture;
        case Child::microphonePicture:  return *microphonePicture;
        case Child::easyOverlay:        return *easyOverlay;
        case Child::bypassOverlay:      return *bypassOverlay;
        case Child::aimJoystick:        return *aimJoystick;
        case Child::arrowJoystick:      return *arrowJoystick;
        case Child::micDegreeSlider:    return *micDegreeSlider;
        case Child::microTouch:         return *microTouch;
        case Child::slotMeter:          return *slotMeter;
        case Child::phaseSlider:        return *phaseSlider;
        case Child::swapToggle:         return *swapToggle;
        case Child::easymodePanel:      return *easymodePanel;
        case Child::volumeKnob:         return *volumeKnob;
        case Child::panKnob:            return *panKnob;
        case Child::offsetKnob:         return *offsetKnob;
        case Child::lowcutKnob:         return *lowcutKnob;
        case Child::linkcutToggle:      return *linkcutToggle;
        case Child::highcutKnob:        return *highcutKnob;
    }

    // Asserts in debug builds, and still returns a valid child so that resized keeps a reference
    // to use.
    jassertfalse;
    return *bypassToggle;
}

void SlotEditor::resized()
{
    // The tables are static, so each resize only reads them; the stacking order comes from
    // construction, not from the order of these rows.
    for (const auto& placement : layoutFor (slotText))
    {
        const auto& b = placement.bounds;
        // setBoundsRelative multiplies the fractions by the panel's current width and height, so
        // the layout scales with the panel.
        getChild (placement.child).setBoundsRelative (b.getX(), b.getY(), b.getWidth(), b.getHeight());
    }
}
