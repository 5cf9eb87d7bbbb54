#include "common/TestFolders.h"
#include "dsp/DSPmain.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

// The slot levels have two writers: the editor's timer and, while "power" is off, the audio
// thread. Under ThreadSanitizer any unsynchronised access fails this test; whoever writes last,
// the levels read -100 once "power" is off.
TEST (SlotLevelsThreads, TimerAndAudioThreadAgreeWhilePowerIsOff)
{
    TestFolders folders;
    PluginAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> loud (2, 64);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (loud.getWritePointer (c), 0.5f, 64);

    processor.processBlock (loud, midi);
    processor.dspEngine->irPeak1 = 1.0f;
    processor.dspEngine->mixWeight1 = 0.5f;

    auto* power = processor.valueTreeState.getParameter ("power");
    power->setValueNotifyingHost (0.0f);

    std::atomic<bool> playing { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);

        while (playing.load())
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        processor.updateSlotLevels();
        ASSERT_EQ (processor.slot1LevelDb.load(), -100.0f);
        ASSERT_EQ (processor.slot2LevelDb.load(), -100.0f);
    }

    playing = false;
    audio.join();
}
