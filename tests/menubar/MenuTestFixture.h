#pragma once

#include "FakeDialogLayer.h"
#include "common/PendingMessages.h"
#include "presets/PresetTestFixture.h"
#include "menubar/MenuComponent.h"
#include "menubar/MenuLayout.h"
#include "menubar/PresetNumber.h"
#include "menubar/UpdateCheck.h"

//==============================================================================
/** A processor in a temporary root with the native dialogs and the browser replaced, and a menu bar
    over its preset store.
*/
class MenuTest : public PresetTest
{
protected:
    using Layout = kestrine::MenuLayout::ButtonIndex;

    FakeDialogLayer dialogs;
    PageRecorder browser;

    kestrine::MenuComponent& openBar()
    {
        bar.reset();
        bar = std::make_unique<kestrine::MenuComponent> (&store());
        return *bar;
    }

    void click (int index) { bar->getButton (index).triggerClick(); dispatchMessages(); }

    /** Runs the message loop until nothing is left to deliver right now. */
    static void dispatchMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::String shownNumber() const
    {
        return kestrine::formatPresetNumber (bar->getPresetLabel().presetNumber, bar->getPresetLabel().numberZeroBased);
    }

    juce::String shownName() const { return bar->getPresetLabel().nameLabel.getText(); }

    void startAfresh() override
    {
        bar.reset();
        PresetTest::startAfresh();
    }

    /** A bar opened by the test asks the service afresh: no request of an earlier test is still out. */
    void SetUp() override { ASSERT_TRUE (kestrine::UpdateCheck::waitForRequestsToEnd (20000)); }

    void TearDown() override { bar.reset(); }

    std::unique_ptr<kestrine::MenuComponent> bar;
};
