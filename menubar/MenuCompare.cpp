#include "menubar/MenuComponent.h"
#include "menubar/MenuLayout.h"
#include "presets/PresetManager.h"

namespace kestrine
{
// JUCE flips a toggle before it reports the click, so the handlers see the new state.
void MenuComponent::switchCompareMemory (bool toB)
{
    auto& clicked = getButton (toB ? MenuLayout::compareBButton : MenuLayout::compareAButton);
    auto& other = getButton (toB ? MenuLayout::compareAButton : MenuLayout::compareBButton);

    if (! clicked.getToggleState())
    {
        // A click on the active memory leaves it active.
        clicked.setToggleState (true, juce::dontSendNotification);
        return;
    }

    other.setToggleState (false, juce::dontSendNotification);

    auto& store = *presetManager;
    const auto wantedSlot = toB ? 1 : 0;

    if (store.compareSlot == wantedSlot)
        return;

    auto& leaving = toB ? store.compareStateA : store.compareStateB;
    auto& entering = toB ? store.compareStateB : store.compareStateA;

    leaving.reset();
    store.processor->getStateInformation (leaving);
    store.processor->setStateInformation (entering.getData(), (int) entering.getSize());
    store.compareSlot = wantedSlot;
}

void MenuComponent::copyToOtherMemory()
{
    presetManager->resetCompareStates();

    if (getButton (MenuLayout::compareAButton).getToggleState())
        getButton (MenuLayout::compareBButton).triggerClick();
    else
        getButton (MenuLayout::compareAButton).triggerClick();
}
} // namespace kestrine
