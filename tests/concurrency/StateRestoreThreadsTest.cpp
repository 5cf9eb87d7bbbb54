#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    juce::MemoryBlock stateBlock (const juce::String& params, const juce::String& path = {})
    {
        juce::String xml ("<parametros");

        if (path.isNotEmpty())
            xml << " path=\"" << path << "\"";

        xml << ">" << params << "</parametros>";

        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock cabinetsBlock (int cabinet1, int cabinet2)
    {
        return stateBlock ("<PARAM id=\"cabinets1\" value=\"" + juce::String (cabinet1) + "\"/>"
                           "<PARAM id=\"cabinets2\" value=\"" + juce::String (cabinet2) + "\"/>");
    }
}

// Two host threads restoring at once: each checks its block's root against the tree's type while
// the other replaces the tree's state. Under ThreadSanitizer any read of the live tree outside its
// lock fails this test.
TEST (StateRestoreThreads, TwoRestoresAtOnce)
{
    TestFolders folders;
    PluginAudioProcessor processor;

    const juce::MemoryBlock blocks[] = {
        stateBlock ("<PARAM id=\"volume\" value=\"20\"/>", "/first.preset"),
        stateBlock ("<PARAM id=\"volume\" value=\"80\"/>", "/second.preset"),
    };

    auto restoreMany = [&] (const juce::MemoryBlock& block)
    {
        for (int i = 0; i < 200; ++i)
            processor.setStateInformation (block.getData(), (int) block.getSize());
    };

    std::thread first (restoreMany, std::cref (blocks[0]));
    std::thread second (restoreMany, std::cref (blocks[1]));
    first.join();
    second.join();

    // One of the two states won as a whole.
    const auto state = processor.valueTreeState.copyState();
    const auto path = state.getProperty ("path").toString();
    const auto volume = processor.valueTreeState.getRawParameterValue ("volume")->load();

    ASSERT_TRUE (path == "/first.preset" || path == "/second.preset");
    EXPECT_EQ (state.getType().toString(), "parametros");
    EXPECT_TRUE (volume == 20.0f || volume == 80.0f);
}

// The editor's timer takes the state sync while a host thread restores: every pair it takes is a
// pair of real cabinets, and the last restore's cabinets are never lost.
TEST (StateRestoreThreads, TheStateSyncIsNeverLostOrStale)
{
    TestFolders folders;
    PluginAudioProcessor processor;

    const std::pair<int, int> pairs[] = { { 5, 30 }, { 7, 8 }, { 0, 34 } };
    std::vector<juce::MemoryBlock> blocks;

    for (const auto& p : pairs)
        blocks.push_back (cabinetsBlock (p.first, p.second));

    std::atomic<bool> restoring { true };
    constexpr int numRestores = 300;

    std::thread host ([&]
    {
        for (int i = 0; i < numRestores; ++i)
        {
            const auto& block = blocks[(size_t) i % blocks.size()];
            processor.setStateInformation (block.getData(), (int) block.getSize());

            // A refused block now and then, which still ends with the cabinets as they stand.
            if (i % 7 == 0)
                processor.setStateInformation ("VC2!", 4);
        }

        restoring = false;
    });

    std::pair<int, int> lastTaken { -1, -1 };

    auto take = [&]
    {
        int cabinet1 = -1, cabinet2 = -1;

        if (! processor.takeStateSync (cabinet1, cabinet2))
            return;

        EXPECT_TRUE (juce::isPositiveAndBelow (cabinet1, 35)) << cabinet1;
        EXPECT_TRUE (juce::isPositiveAndBelow (cabinet2, 35)) << cabinet2;
        lastTaken = { cabinet1, cabinet2 };
    };

    while (restoring.load())
    {
        take();
        std::this_thread::yield();
    }

    host.join();
    take();

    // Whether the loop or the look after it took the last restore, it was taken, and whole.
    EXPECT_EQ (lastTaken, pairs[(numRestores - 1) % 3]);
    EXPECT_FALSE (processor.stateSyncPending.load());
}
