/*
 * Checks updateSlotLevels, which turns the input peak and each slot's engine values into the two
 * slot readings in decibels, with -100 dB as the floor for no level. The fixture writes irPeak,
 * slotGain and mixWeight straight into the engine's atomics and flips the power parameter, so a
 * test drives the computation without audio. The power test also runs processBlock, to show that a
 * block played with power off moves neither inputPeak nor the slot levels.
 */
#include "common/TestFolders.h"
#include "dsp/DSPmain.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    class SlotLevelsTest : public ::testing::Test
    {
    protected:
        TestFolders folders;
        PluginAudioProcessor processor;

        void setPower (bool on)
        {
            processor.valueTreeState.getParameter ("power")->setValueNotifyingHost (on ? 1.0f : 0.0f);
        }

        // Slot 1 and slot 2 each have their own three atomics; the ternary picks the set by
        // reference.
        void setSlot (int slot, float irPeak, float gain, float weight)
        {
            auto& engine = *processor.dspEngine;
            (slot == 1 ? engine.irPeak1 : engine.irPeak2).store (irPeak);
            (slot == 1 ? engine.slotGain1 : engine.slotGain2).store (gain);
            (slot == 1 ? engine.mixWeight1 : engine.mixWeight2).store (weight);
        }
    };
}

TEST_F (SlotLevelsTest, LevelIsInputThroughPeakGainAndWeight)
{
    struct Row { float input, irPeak, gain, weight, expectedDb; };

    // The level is 20·log10(input × irPeak × gain × weight). For example, 1 × 0.5 × 0.5 × 1 = 0.25
    // gives -12.04 dB, and 1 × 1e-6 × 1e-3 = 1e-9 would be -180 dB but reads as the -100 floor.
    const Row rows[] = {
        { 1.0f,    1.0f,  1.0f, 1.0f, 0.0f },
        { 0.5f,    1.0f,  1.0f, 1.0f, -6.0206f },
        { 1.0f,    0.5f,  0.5f, 1.0f, -12.0412f },
        { 1.0f,    2.0f,  1.0f, 1.0f, 6.0206f },
        { 0.001f,  1.0f,  1.0f, 1.0f, -60.0f },  // the quietest input that still counts
        { 0.0009f, 1.0f,  1.0f, 1.0f, -100.0f }, // below it: no level, whatever the slot holds
        { 1.0f,    0.0f,  1.0f, 1.0f, -100.0f }, // a slot that holds nothing
        { 1.0f,    1.0f,  1.0f, 0.0f, -100.0f }, // balance all the way to the other slot
        { 1.0f,    1.0e-6f, 1.0e-3f, 1.0f, -100.0f }, // below the floor
    };

    for (const auto& row : rows)
    {
        processor.inputPeak = row.input;
        setSlot (1, row.irPeak, row.gain, row.weight);
        // Slot 2 gets half the peak, so it reads 6.02 dB lower; when slot 1 is already at the
        // floor, slot 2 stays there too.
        setSlot (2, row.irPeak * 0.5f, row.gain, row.weight);
        processor.updateSlotLevels();

        EXPECT_NEAR (processor.slot1LevelDb.load(), row.expectedDb, 1.0e-3f) << row.input << " " << row.irPeak;
        EXPECT_NEAR (processor.slot2LevelDb.load(), juce::jmax (-100.0f, row.expectedDb - (row.expectedDb > -100.0f ? 6.0206f : 0.0f)), 1.0e-3f)
            << row.input << " " << row.irPeak;
    }
}

TEST_F (SlotLevelsTest, PowerOffHoldsBothSlotsAtTheFloorForEitherWriter)
{
    // Prepared before processBlock is called below, at 48000 Hz with 64-sample blocks.
    processor.prepareToPlay (48000.0, 64);
    processor.inputPeak = 0.8f;
    setSlot (1, 1.0f, 1.0f, 0.5f);
    setSlot (2, 1.0f, 1.0f, 0.5f);
    // 0.8 × 1 × 1 × 0.5 = 0.4, about -7.96 dB, which is above the floor.
    processor.updateSlotLevels();
    ASSERT_GT (processor.slot1LevelDb.load(), -100.0f);

    // The input peak keeps its last value while "power" is off; the slot levels must not.
    setPower (false);
    processor.updateSlotLevels();
    EXPECT_EQ (processor.slot1LevelDb.load(), -100.0f);
    EXPECT_EQ (processor.slot2LevelDb.load(), -100.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // A silent block played with power off must not lower inputPeak, as the check below shows.
    processor.processBlock (buffer, midi);
    processor.updateSlotLevels();
    EXPECT_EQ (processor.slot1LevelDb.load(), -100.0f);
    EXPECT_EQ (processor.inputPeak.load(), 0.8f);

    setPower (true);
    processor.updateSlotLevels();
    // With power back on, the held 0.8 peak gives the level again: 20·log10(0.4) ≈ -7.96 dB.
    EXPECT_NEAR (processor.slot1LevelDb.load(), 20.0f * std::log10 (0.4f), 1.0e-3f);
}
