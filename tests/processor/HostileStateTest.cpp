/*
 * Restores the processor from binary state blocks built around hand-written XML, then checks which
 * parameters changed, which flags were raised, and what a later save writes. stateBlock frames the
 * text the same way the saved state is framed, since RepeatsKeepTheFirstOccurrence reads a save
 * back with getXmlFromBinary. Comparing the saved bytes before and after a restore shows that
 * nothing outside the parameters changed either. The stateFromHost and stateSyncPending flags are
 * reset before a restore so that each case shows on its own whether it reached the preset manager
 * or the cabinet hand-over.
 */
#include "common/HostileXml.h"
#include "common/ParameterValues.h"
#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
    // Layout: the four marker bytes, the text length as an int, the text, then a terminating zero
    // byte.
    juce::MemoryBlock stateBlock (const std::string& xmlText)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) xmlText.size());
        out.write (xmlText.data(), xmlText.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    class HostileStateTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
        PluginAudioProcessor processor;

        float value (const char* id) { return processor.valueTreeState.getRawParameterValue (id)->load(); }

        void restore (const juce::MemoryBlock& block)
        {
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        juce::MemoryBlock save()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }
    };
}

// Every shape that once crashed or hung the host is refused: nothing changes but the editor's
// signal, and every parameter stays finite.
TEST_F (HostileStateTest, HostileBlocksChangeNothing)
{
    const auto before = parameterValues (processor);
    // Taken once before any case, so every case is compared with the untouched defaults and not
    // with an earlier case's result.
    const auto savedBefore = save();

    auto cases = HostileXml::cases ("parametros");
    // An entity whose definition refers to itself.
    cases.push_back ({ "the entity shape of the shared sample", "<!DOCTYPE parametros [<!ENTITY a \"x&a;\">]><parametros v=\"&a;\"/>" });
    cases.push_back ({ "larger than any state", "<parametros path=\"" + std::string (100000, 'x') + "\"/>" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Lowered so that a restore which reached the preset manager would show here as true.
        processor.presetManager->stateFromHost = false;

        restore (stateBlock (c.text));

        EXPECT_FALSE (processor.presetManager->stateFromHost.load());
        EXPECT_EQ (parameterValues (processor), before);
        // Byte-equal saves mean that non-parameter properties such as the path are unchanged too.
        EXPECT_EQ (save(), savedBefore);

        for (const auto& [id, v] : parameterValues (processor))
            EXPECT_TRUE (std::isfinite (v)) << id;
    }
}

// A repeated attribute or parameter keeps its first occurrence, so a save after the restore gives
// back the values the parameters took.
TEST_F (HostileStateTest, RepeatsKeepTheFirstOccurrence)
{
    struct Case { const char* name; std::string params; float bass, volume; };
    const Case cases[] = {
        { "value repeated",     "<PARAM id=\"bass\" value=\"30\" value=\"80\"/>", 30.0f, -1.0f },
        { "id repeated",        "<PARAM id=\"bass\" id=\"volume\" value=\"30\"/>", 30.0f, -1.0f },
        { "parameter repeated", "<PARAM id=\"bass\" value=\"30\"/><PARAM id=\"bass\" value=\"80\"/>", 30.0f, -1.0f },
        { "repeat without value", "<PARAM id=\"bass\" value=\"30\"/><PARAM id=\"bass\"/>", 30.0f, -1.0f },
        { "unknown ids ignored", "<PARAM id=\"nothing\" value=\"1\"/><PARAM value=\"2\"/><OTHER id=\"bass\" value=\"70\"/><PARAM id=\"bass\" value=\"30\"/>", 30.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto volumeBefore = value ("volume");

        // Each case also repeats the root's path attribute; only "/first" may survive.
        restore (stateBlock ("<parametros path=\"/first\" path=\"/second\">" + c.params + "</parametros>"));

        EXPECT_EQ (value ("bass"), c.bass);
        EXPECT_EQ (value ("volume"), volumeBefore);
        EXPECT_EQ (processor.valueTreeState.copyState().getProperty ("path").toString(), "/first");

        // What the save writes is what the parameters hold, once per parameter.
        const auto block = save();
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        // One child per parameter, 42 in all, so no repeat from the input is written twice.
        EXPECT_EQ (xml->getNumChildElements(), (int) processor.getParameters().size());

        juce::StringArray ids;

        for (auto* param : xml->getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");
            EXPECT_FALSE (ids.contains (id)) << id;
            ids.add (id);
            // The written value equals the live parameter, e.g. bass 30 in every case.
            EXPECT_EQ ((float) param->getDoubleAttribute ("value"), value (id.toRawUTF8())) << id;
        }

        const auto before = parameterValues (processor);
        // Restoring the saved block must reproduce exactly the same values.
        restore (block);
        EXPECT_EQ (parameterValues (processor), before);
    }
}

// The root's letter case is accepted, as before, and the tree keeps its own type.
TEST_F (HostileStateTest, RootInAnotherCaseKeepsTheTreeType)
{
    restore (stateBlock ("<PARAMETROS><PARAM id=\"bass\" value=\"77\"/></PARAMETROS>"));

    EXPECT_EQ (value ("bass"), 77.0f);
    // The upper-case root is read, but the stored tree keeps the lower-case type.
    EXPECT_EQ (processor.valueTreeState.copyState().getType().toString(), "parametros");
}

TEST_F (HostileStateTest, TakingTheStateSyncHandsOverTheRestoredCabinets)
{
    // Sentinels, so a call that returns false visibly leaves them untouched.
    int cabinet1 = -1, cabinet2 = -1;

    // Cleared first, so this call must report that nothing is pending.
    processor.stateSyncPending = false;
    EXPECT_FALSE (processor.takeStateSync (cabinet1, cabinet2));

    restore (stateBlock ("<parametros><PARAM id=\"cabinets1\" value=\"5\"/><PARAM id=\"cabinets2\" value=\"30\"/></parametros>"));

    // Both indices lie within the 0..34 range of the cabinet choices.
    ASSERT_TRUE (processor.takeStateSync (cabinet1, cabinet2));
    EXPECT_EQ (cabinet1, 5);
    EXPECT_EQ (cabinet2, 30);
    EXPECT_FALSE (processor.stateSyncPending.load());
    // Taking the sync lowers the flag, so a second call returns false.
    EXPECT_FALSE (processor.takeStateSync (cabinet1, cabinet2));

    // Indices withdrawn by a restore under way: not yet, and the flag stays up for the next look.
    processor.cabinet1Index = -1;
    processor.stateSyncPending = true;
    EXPECT_FALSE (processor.takeStateSync (cabinet1, cabinet2));
    EXPECT_TRUE (processor.stateSyncPending.load());

    // A refused block still hands over the cabinets as they stand.
    restore (stateBlock ("not a state"));
    // It hands back 5 and 30, the cabinets from the last accepted restore, even though
    // cabinet1Index was set to -1 above.
    ASSERT_TRUE (processor.takeStateSync (cabinet1, cabinet2));
    EXPECT_EQ (cabinet1, 5);
    EXPECT_EQ (cabinet2, 30);
}
