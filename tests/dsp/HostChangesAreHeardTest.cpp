#include "dsp/EngineRig.h"

#include <thread>

using namespace EngineRig;

namespace
{
    /** Cabinet 5 besides the two default cabinets, with the same two microphones. */
    constexpr int otherCabinet = 5;

    void installThreeCabinets (const juce::File& folder)
    {
        writeDefaultSlotArchives (folder);
        writeKnownArchive (folder, otherCabinet, { knownMicrophone (otherCabinet, 0), knownMicrophone (otherCabinet, 8) });
    }
}

// A host changes what a playing processor plays, from a thread of its own and with no editor open:
// slot 1's cabinet, its microphone position, or a whole state. The worker loads the slot that the
// new parameters name and the blocks hand the new response over, so an impulse comes out, in the
// end, as the response a fresh processor renders for the new settings, and no longer as the one
// before the change.
TEST (HostChangesAreHeard, WithoutAnEditorTheNewSettingsAreHeard)
{
    const auto otherState = stateWith ({ { "cabinets1", (float) otherCabinet }, { "micAimX1", 4.0f }, { "micAimZ1", -1.0f },
                                         { "bass", 70.0f }, { "volume2", 35.0f }, { "pan2", -30.0f } });

    struct Case
    {
        const char* name;
        std::function<void (PluginAudioProcessor&)> change;
    };

    const Case cases[] = {
        { "cabinet",             [] (PluginAudioProcessor& p) { setByHost (p, "cabinets1", (float) otherCabinet); } },
        { "microphone position", [] (PluginAudioProcessor& p) { setByHost (p, "micAimX1", 4.0f); } },
        { "whole state",         [&otherState] (PluginAudioProcessor& p)
                                 {
                                     p.setStateInformation (otherState.getData(), (int) otherState.getSize());
                                 } },
    };

    for (const auto& c : cases)
    {
        Rig rig (installThreeCabinets);
        auto& processor = *rig.processor;
        processor.prepareToPlay (48000.0, 512);
        rig.silentBlock();
        ASSERT_TRUE (rig.engine().slot1Loaded.load() && rig.engine().slot2Loaded.load()) << c.name;

        const auto before = freshRenderWith ([] (PluginAudioProcessor&) {});
        const auto expected = freshRenderWith (c.change);
        ASSERT_GT (maxDifference (expected, 0, before, 0, DSPmain::irLength), 1.0e-2f) << c.name << ": the change must be audible";
        ASSERT_LT (worstDifferenceAfterSettling (processor, before, 2), 2.0e-5f) << c.name << ": before the change";

        std::thread host ([&] { c.change (processor); });
        host.join();

        EXPECT_LT (worstDifferenceAfterSettling (processor, expected, 2), 2.0e-5f) << c.name;
    }
}
