/*
 * Checks that each of three selector kinds can be destroyed while its list is open. Each selector
 * is built on a full PluginAudioProcessor and its list is opened. The test waits for the pop-up
 * window, then destroys the selector. It then checks the JUCE assertion log and confirms the
 * desktop's window count goes back to its earlier value. Each case's factory returns the selector
 * as a plain Component and hands out its comboBox through the reference argument.
 */
#include "editor/widgets/ComboButtonExp.h"
#include "editor/widgets/ComboButtonGroupCab.h"
#include "editor/widgets/ComboButtonMic.h"
#include "editor/widgets/SelectorTestSupport.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    struct SelectorCase
    {
        const char* what;
        std::function<std::unique_ptr<juce::Component> (PluginAudioProcessor&, juce::ComboBox*&)> make;
        juce::Rectangle<int> bounds;
    };

    // The microphone selector is given this by address, so it lives at namespace scope and
    // outlives every selector built from it.
    int selectedCabinet = 19;

    const SelectorCase selectorCases[] = {
        { "export selector", [] (PluginAudioProcessor& p, juce::ComboBox*& box)
          {
              auto selector = std::make_unique<ComboButtonExp> (p, p.valueTreeState, "export", 14);
              box = &selector->comboBox;
              return std::unique_ptr<juce::Component> (std::move (selector));
          }, { 0, 0, 93, 38 } },
        { "cabinet selector", [] (PluginAudioProcessor& p, juce::ComboBox*& box)
          {
              auto selector = std::make_unique<ComboButtonGroupCab> (p, p.valueTreeState, "cabinets1", &p.cabinetAvailable);
              box = &selector->comboBox;
              return std::unique_ptr<juce::Component> (std::move (selector));
          }, { 0, 0, 206, 19 } },
        { "microphone selector", [] (PluginAudioProcessor& p, juce::ComboBox*& box)
          {
              auto selector = std::make_unique<ComboButtonMic> (p, p.valueTreeState, "microphones2", &selectedCabinet,
                                                                &p.microphoneAvailable, &p.cabinetUsesDefaultArchive);
              box = &selector->comboBox;
              return std::unique_ptr<juce::Component> (std::move (selector));
          }, { 0, 0, 60, 19 } },
    };
}

// A selector that goes while its list is open (its editor closing) closes the list first: the list
// never outlives the look it is drawn with, and no window of it is left on the screen.
TEST (SelectorLists, AnOpenListIsClosedBeforeItsSelectorGoes)
{
    PluginAudioProcessor processor;
    tolerateXErrors();
    auto& desktop = juce::Desktop::getInstance();

    for (const auto& c : selectorCases)
    {
        // This is the baseline for checking that the list's window is removed.
        const auto windowsBefore = desktop.getNumComponents();
        // The capture starts before the selector is built, so assertions from building it are
        // counted too.
        CapturedJuceAssertions assertions;
        juce::ComboBox* box = nullptr;
        auto selector = c.make (processor, box);
        selector->setBounds (c.bounds);
        // The look is taken while the selector exists and is used only to find the pop-up before
        // the reset.
        auto& look = box->getLookAndFeel();

        box->showPopup();
        // The pop-up appears asynchronously; the wait lasts until exactly one desktop window uses
        // this look.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return findDesktopWindowsWithLook (look).size() == 1; })) << c.what;

        selector.reset();
        EXPECT_FALSE (assertions.anyFired()) << c.what << ": " << assertions.text();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return desktop.getNumComponents() == windowsBefore; })) << c.what;
        // A few more slices let deferred deletions run, so late assertions are also caught.
        pumpMessagesFor (5);
        EXPECT_FALSE (assertions.anyFired()) << c.what << ": " << assertions.text();
    }
}
