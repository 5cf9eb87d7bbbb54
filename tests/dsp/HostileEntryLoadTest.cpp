#include "dsp/EngineRig.h"
#include "common/HostileEntries.h"

using namespace EngineRig;

namespace
{
    // The shapes sit at these positions of slot 1's cabinet and microphone; every other entry is
    // the usual known one, so the slot's default position loads as always.
    constexpr int firstShapePosition = 60;

    /** The slot-1 archive whose positions from firstShapePosition on hold the shapes, each built
        from the known entry of its position. */
    std::unique_ptr<Rig> rigWithShapes (const std::vector<HostileEntries::Shape>& shapes)
    {
        return std::make_unique<Rig> ([&shapes] (const juce::File& folder)
        {
            const auto positions = IrArchiveWriter::allPositionIds();
            ASSERT_LE (firstShapePosition + (int) shapes.size(), positions.size());

            auto mic = knownMicrophone (defaultCabinet1, defaultMicrophone1);
            mic.rawEntry = [&shapes] (const juce::String& id) -> std::optional<juce::MemoryBlock>
            {
                const auto i = IrArchiveWriter::positionIndex (id) - firstShapePosition;

                if (! juce::isPositiveAndBelow (i, (int) shapes.size()))
                    return std::nullopt;

                return shapes[(size_t) i].build (knownEntry (defaultCabinet1, defaultMicrophone1, id));
            };

            writeKnownArchive (folder, defaultCabinet1, { mic, knownMicrophone (defaultCabinet1, 8) });
            writeKnownArchive (folder, defaultCabinet2, { knownMicrophone (defaultCabinet2, defaultMicrophone2) });
        });
    }

    /** The position parameters that name a position id. */
    std::array<float, 3> positionParameters (const juce::String& id)
    {
        for (int z = 0; z >= -2; --z)
            for (int x = -6; x <= 6; ++x)
                for (int degree = 0; degree <= 2; ++degree)
                    if (positionId (z, x, degree) == id)
                        return { (float) z, (float) x, (float) degree };

        ADD_FAILURE() << "no parameters name " << id;
        return {};
    }

    std::map<juce::String, float> parameterValues (PluginAudioProcessor& processor)
    {
        std::map<juce::String, float> values;

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                values[withId->paramID] = withId->getValue();

        return values;
    }

    /** After a shape was loaded into slot 1: the slot plays the entry or is silent, and nothing
        else changed. */
    void expectOnlySlot1Changed (Rig& rig, const HostileEntries::Shape& shape, const juce::String& position,
                                 const std::map<juce::String, float>& parametersBefore)
    {
        const auto played = expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, position), 0);

        EXPECT_LE (maxDifference (slotOf (rig, 1), 0, shape.plays ? played : silentSlot(), 0, DSPmain::irLength), shape.tolerance);
        EXPECT_EQ (maxDifference (slotOf (rig, 2), 0, defaultSlot (2), 0, DSPmain::irLength), 0.0f);
        EXPECT_TRUE (rig.engine().slot1Loaded.load());
        EXPECT_TRUE (rig.engine().slot2Loaded.load());
        EXPECT_EQ (parameterValues (*rig.processor), parametersBefore);
    }
}

// Each shape that once crashed, hung or stalled a host, as an entry of slot 1's archive, loaded by
// a slot panel: the slot plays it or is silent, and nothing else changes.
TEST (HostileEntryLoads, ThroughASlotPanelEachShapeIsPlayedOrRefused)
{
    const auto shapes = HostileEntries::shapes();
    // Not prepared: the slots follow their parameters only once playback is, so the panel's loads
    // stay in place to be looked at.
    auto rig = rigWithShapes (shapes);
    rig->loadBothSlots();
    const auto parameters = parameterValues (*rig->processor);

    for (size_t i = 0; i < shapes.size(); ++i)
    {
        SCOPED_TRACE (shapes[i].name);
        const auto position = IrArchiveWriter::allPositionIds()[firstShapePosition + (int) i];

        rig->engine().loadIR (defaultCabinet1, defaultMicrophone1, position, "1");
        expectOnlySlot1Changed (*rig, shapes[i], position, parameters);
    }
}

// The same shapes reached through slot 1's position parameters, loaded by the engine's worker for
// the block step; playback goes on with the response rendered from them.
TEST (HostileEntryLoads, ThroughTheParametersEachShapeIsPlayedOrRefused)
{
    const auto shapes = HostileEntries::shapes();
    auto rig = rigWithShapes (shapes);
    rig->processor->prepareToPlay (48000.0, 512);
    rig->silentBlock();

    for (size_t i = 0; i < shapes.size(); ++i)
    {
        SCOPED_TRACE (shapes[i].name);
        const auto position = IrArchiveWriter::allPositionIds()[firstShapePosition + (int) i];
        const auto values = positionParameters (position);

        rig->set ("micAimZ1", values[0]);
        rig->set ("micAimX1", values[1]);
        rig->set ("micDegree1", values[2]);
        const auto parameters = parameterValues (*rig->processor);

        rig->silentBlock();
        expectOnlySlot1Changed (*rig, shapes[i], position, parameters);
        EXPECT_FALSE (rig->engine().hasWorkOwed());
    }
}
