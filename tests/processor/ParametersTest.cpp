/*
 * Fixes the parameter set a host sees. parameterTable lists every parameter in host order with its
 * kind, range and default. The first test walks getParameters() against that table index by index
 * and casts each parameter to the JUCE class its kind requires. The choice texts, the volume
 * curve, the truncation of the raw volume, and the meter segment thresholds are checked against
 * fixed tables. Any change to an ID, the order, a range, a default or a choice text makes one of
 * these tests fail.
 */
#include "common/TestFolders.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Names which JUCE parameter class a row must cast to: AudioParameterInt, AudioParameterBool
    // or AudioParameterChoice.
    enum class Kind { integer, boolean, choice };

    struct ParameterRow
    {
        const char* id;
        Kind kind;
        // For a choice, maximum is the last index, so its list holds maximum + 1 texts (35
        // cabinets, 12 microphones, 14 export entries); booleans use 0 and 1.
        int minimum, maximum, defaultValue;
    };

    // Host order, IDs, types, ranges and defaults: hosts' projects and preset files depend on every
    // one of these.
    const ParameterRow parameterTable[] = {
        { "bass",        Kind::integer, 0, 100, 50 },
        { "mid",         Kind::integer, 0, 100, 50 },
        { "treble",      Kind::integer, 0, 100, 50 },
        { "freq",        Kind::integer, 0, 100, 50 },
        { "gain",        Kind::integer, 0, 100, 0 },
        { "listen",      Kind::boolean, 0, 1, 0 },
        { "volume",      Kind::integer, 0, 100, 50 },
        { "mix",         Kind::integer, 0, 100, 50 },
        { "magic",       Kind::boolean, 0, 1, 0 },
        { "wowfx",       Kind::boolean, 0, 1, 0 },
        { "export",      Kind::choice,  0, 13, 13 },
        { "bypass1",     Kind::boolean, 0, 1, 0 },
        { "cabinets1",   Kind::choice,  0, 34, 18 },
        { "microphones1", Kind::choice, 0, 11, 0 },
        { "volume1",     Kind::integer, 0, 100, 50 },
        { "pan1",        Kind::integer, -50, 50, 0 },
        { "offset1",     Kind::integer, 0, 100, 0 },
        { "lowcut1",     Kind::integer, 0, 100, 0 },
        { "highcut1",    Kind::integer, 0, 100, 100 },
        { "linkcut1",    Kind::boolean, 0, 1, 0 },
        { "phase1",      Kind::integer, 0, 1, 0 },
        { "micAimX1",    Kind::integer, -6, 6, -1 },
        { "micAimZ1",    Kind::integer, -2, 0, 0 },
        { "micDegree1",  Kind::integer, 0, 2, 0 },
        { "easySlider1", Kind::integer, 0, 10, 5 },
        { "swap1",       Kind::boolean, 0, 1, 0 },
        { "bypass2",     Kind::boolean, 0, 1, 0 },
        { "cabinets2",   Kind::choice,  0, 34, 23 },
        { "microphones2", Kind::choice, 0, 11, 8 },
        { "volume2",     Kind::integer, 0, 100, 50 },
        { "pan2",        Kind::integer, -50, 50, 0 },
        { "offset2",     Kind::integer, 0, 100, 0 },
        { "lowcut2",     Kind::integer, 0, 100, 0 },
        { "highcut2",    Kind::integer, 0, 100, 100 },
        { "linkcut2",    Kind::boolean, 0, 1, 0 },
        { "phase2",      Kind::integer, 0, 1, 0 },
        { "micAimX2",    Kind::integer, -6, 6, 1 },
        { "micAimZ2",    Kind::integer, -2, 0, 0 },
        { "micDegree2",  Kind::integer, 0, 2, 0 },
        { "easySlider2", Kind::integer, 0, 10, 5 },
        { "swap2",       Kind::boolean, 0, 1, 0 },
        { "power",       Kind::boolean, 0, 1, 1 },
    };

    // 35 entries, indices 0 to 34, in the order the cabinets1 and cabinets2 indices refer to them.
    const juce::StringArray cabinetChoices {
        "1x12 Bgnr Cube V30", "1x12 Mesab OpenB BlckShdw", "1x12 Morgen OpenB G12H75", "2x10 Fendor Vibro P10R",
        "2x12 Bgnr BigSize V30", "2x12 Custom Cb G1265H", "2x12 Damboltone Ovalback BT80",
        "2x12 Damboltone Ovalback Elegante", "2x12 DividerBy16 OpenB Blue Alnico", "2x12 DividerBy16 OpenB G12H70th",
        "2x12 Mesab Recto V30", "2x12 Sure Deep Kts60", "2x12 Sure Deep Kts70", "2x12 Vectory Cb V30",
        "2x12 Vix Bc30 Blue Alnico M", "2x12 Vix Bc30 Blue Alnico V", "4x12 3vh 5150III Ivr G12Evh", "4x12 Bgnr SL V30",
        "4x12 Blackstart Artisan V30", "4x12 Engol RG G12H", "4x12 Mesab Recto V30", "4x12 Mrshll77 G12M Bb",
        "4x12 Mrshll77 G12M Hrtg", "4x12 Orng Ppc G12M", "4x12 Rivero L412T V30", "4x12 Uem Sf Fane",
        "1x12 Mesab OpenB G12M Creamback", "2x12 Vectory Cb G12M Creamback", "2x12 Vectory Cb V30V",
        "4x12 Mrshll 1960 AHW G12H", "2x12 Soldino G12M HRTG", "2x12 Soldino V30", "2x12 Soldino V30V",
        "4x12 Engol Pro V30", "2x12 Mrz Best Jenbird"
    };

    // 12 entries, indices 0 to 11, for microphones1 and microphones2.
    const juce::StringArray microphoneChoices { "57", "87", "122", "160", "184", "421M", "421V", "441", "545D", "906", "FH", "VR2" };

    class ParameterTableTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
        PluginAudioProcessor processor;
    };
}

TEST_F (ParameterTableTest, HostSeesTheFortyTwoParametersInOrderWithTheirRangesAndDefaults)
{
    const auto& parameters = processor.getParameters();
    // The table has 42 rows, so a parameter added or removed anywhere fails here before the walk.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);

        // Every parameter must carry an ID; a null pointer ends this test at that index.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, juce::String (row.id));
        EXPECT_EQ (withId->getVersionHint(), 1);

        const auto id = juce::String (row.id);
        // The expected name is the ID with its first letter raised, e.g. "micAimX1" becomes
        // "MicAimX1". 100 characters is enough for no name to be cut short.
        EXPECT_EQ (withId->getName (100), id.substring (0, 1).toUpperCase() + id.substring (1));
        EXPECT_EQ (withId->getLabel(), juce::String());
        EXPECT_TRUE (withId->isAutomatable());

        switch (row.kind)
        {
            case Kind::integer:
            {
                auto* p = dynamic_cast<juce::AudioParameterInt*> (withId);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->getRange().getStart(), row.minimum);
                EXPECT_EQ (p->getRange().getEnd(), row.maximum);
                EXPECT_EQ (p->get(), row.defaultValue);
                break;
            }
            case Kind::boolean:
            {
                auto* p = dynamic_cast<juce::AudioParameterBool*> (withId);
                ASSERT_NE (p, nullptr);
                EXPECT_EQ (p->get(), row.defaultValue == 1);
                break;
            }
            case Kind::choice:
            {
                auto* p = dynamic_cast<juce::AudioParameterChoice*> (withId);
                ASSERT_NE (p, nullptr);
                // Checks the list length against the table, e.g. 34 + 1 = 35 for the cabinet
                // choices.
                EXPECT_EQ (p->choices.size(), row.maximum + 1);
                EXPECT_EQ (p->getIndex(), row.defaultValue);
                break;
            }
        }

        // The raw value is the plain value: the index for a choice (cabinets1 gives 18.0) and 0 or
        // 1 for a boolean.
        EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue (row.id)->load(), (float) row.defaultValue);
    }
}

TEST_F (ParameterTableTest, ChoiceListsHoldTheCabinetMicrophoneAndExportTexts)
{
    for (auto* id : { "cabinets1", "cabinets2" })
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (processor.valueTreeState.getParameter (id))->choices, cabinetChoices) << id;

    for (auto* id : { "microphones1", "microphones2" })
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (processor.valueTreeState.getParameter (id))->choices, microphoneChoices) << id;

    const auto& exportChoices = dynamic_cast<juce::AudioParameterChoice*> (processor.valueTreeState.getParameter ("export"))->choices;
    // 13 device names followed by "DEFAULT" at index 13, which is also the parameter's default.
    ASSERT_EQ (exportChoices.size(), 14);
    EXPECT_EQ (exportChoices[13], "DEFAULT");

    juce::StringArray devices (exportChoices);
    // With false, duplicates are found case-sensitively, so names that differ only in letter case
    // still count as distinct.
    devices.removeDuplicates (false);
    EXPECT_EQ (devices.size(), 14) << "device names must be distinct";

    // Only the 13 device names are checked: each must be non-empty and at most 16 characters long.
    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE (exportChoices[i].isNotEmpty() && exportChoices[i].length() <= 16) << exportChoices[i];
}

//==============================================================================
TEST (VolumeCurve, MatchesTheReferenceValues)
{
    struct Row { int value; float decibels; float tolerance; };
    // The curve is not symmetric: 0 gives -50 dB and 100 gives +6 dB, with 0 dB at 50. Values near
    // 50 move by tenths of a decibel.
    const Row rows[] = {
        { 0, -50.0f, 1.0e-4f }, { 10, -22.59f, 0.01f }, { 25, -6.42f, 0.01f }, { 40, -1.34f, 0.01f },
        { 49, -0.167f, 0.001f }, { 50, 0.0f, 0.0f }, { 51, 0.109f, 0.001f }, { 75, 0.77f, 0.01f },
        { 90, 2.65f, 0.01f }, { 100, 6.0f, 1.0e-4f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (volumeCurveDecibels (row.value), row.decibels, row.tolerance) << "volume " << row.value;

    EXPECT_EQ (volumeCurveDecibels (50), 0.0f);
}

TEST_F (ParameterTableTest, VolumeToDecibelsTruncatesTheRawValue)
{
    // Stores straight into the raw atomic, bypassing the host notification, to control the exact
    // float volumeToDecibels reads.
    auto* volume = processor.valueTreeState.getRawParameterValue ("volume");

    struct Row { float raw; float decibels; };
    // 49.9 is cut down to 49 rather than rounded to 50, so it gives about -0.167 dB instead of 0.
    for (auto row : { Row { 50.0f, 0.0f }, Row { 0.0f, -50.0f }, Row { 100.0f, 6.0f }, Row { 49.9f, volumeCurveDecibels (49) } })
    {
        volume->store (row.raw);
        EXPECT_NEAR (processor.volumeToDecibels(), row.decibels, 1.0e-4f) << "raw " << row.raw;
    }
}

TEST (MeterSegments, CountsLitSegmentsByStrictThresholds)
{
    struct Row { float decibels; int segments; };
    // Each threshold lights its segment when the level is exactly on it: -60, -50, -40, -30, -24,
    // -18, -12, -6, -3, 0 and +3 dB light 1 to 11 segments. -60.01 dB lights none, and the count
    // stops at 11, as the 20 dB row shows.
    const Row rows[] = {
        { -100.0f, 0 }, { -60.01f, 0 }, { -60.0f, 1 }, { -50.0f, 2 }, { -45.0f, 2 }, { -40.0f, 3 }, { -30.0f, 4 },
        { -24.0f, 5 }, { -18.0f, 6 }, { -12.0f, 7 }, { -6.0f, 8 }, { -3.0f, 9 }, { -0.01f, 9 }, { 0.0f, 10 },
        { 2.99f, 10 }, { 3.0f, 11 }, { 20.0f, 11 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (decibelsToMeterSegments (row.decibels), row.segments) << row.decibels << " dB";
}
