#pragma once

#include "common/TestFolders.h"
#include "archive/IrArchiveWriter.h"
#include "library/CabinetTables.h"
#include "dsp/DSPmain.h"
#include "processor/PluginProcessor.h"
#include "library/PositionId.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <utility>
#include <vector>

//==============================================================================
/** A processor over a fresh impulse-response folder, with archives whose entries are known decaying
    tones, so that a test can compute what a slot holds and what the engine must render.
*/
namespace EngineRig
{
    /** The defaults of the two slots: cabinet, microphone and position. */
    inline constexpr int defaultCabinet1 = 18, defaultMicrophone1 = 0;
    inline constexpr int defaultCabinet2 = 23, defaultMicrophone2 = 8;
    inline const char* const defaultPosition1 = "Z00_XL01_W00";
    inline const char* const defaultPosition2 = "Z00_XR01_W00";

    inline constexpr int entryLength = 3000;

    /** The known entry for a cabinet, microphone and position: a decaying tone whose pitch, level
        and polarity differ for every entry. */
    inline juce::AudioBuffer<float> knownEntry (int cabinet, int microphone, const juce::String& positionId,
                                                int length = entryLength, int channels = 1)
    {
        const auto seed = cabinet * 1000 + microphone * 131 + IrArchiveWriter::positionIndex (positionId) + 7;
        const auto frequency = 300.0 + (double) (seed % 97) * 41.0;
        const auto level = 0.3 + (double) (seed % 13) * 0.04;
        const auto sign = (seed % 2) == 0 ? 1.0 : -1.0;

        juce::AudioBuffer<float> audio (channels, length);

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
                audio.setSample (channel, i, (float) (sign * level * (channel + 1) * std::exp (-(double) i / 400.0)
                                                      * std::sin (juce::MathConstants<double>::twoPi * frequency * i / 48000.0 + 0.3)));

        return audio;
    }

    inline IrArchiveWriter::Options floatOptions (int compressionLevel = 0)
    {
        IrArchiveWriter::Options options;
        options.bitsPerSample = 32;
        options.compressionLevel = compressionLevel;
        return options;
    }

    inline IrArchiveWriter::Microphone knownMicrophone (int cabinet, int microphone)
    {
        IrArchiveWriter::Microphone mic;
        mic.name = CabinetTables::microphoneName (microphone);
        mic.audio = [cabinet, microphone] (const juce::String& id) { return knownEntry (cabinet, microphone, id); };
        return mic;
    }

    /** Writes the own archive of a cabinet with the given microphones holding known entries. */
    inline void writeKnownArchive (const juce::File& irFolder, int cabinet, std::vector<IrArchiveWriter::Microphone> mics,
                                   const IrArchiveWriter::Options& options = floatOptions())
    {
        IrArchiveWriter::Cabinet cab;
        cab.folderName = getCabinetFileName (cabinet);
        cab.microphones = std::move (mics);
        irFolder.createDirectory();
        ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (irFolder.getChildFile (cab.folderName + ".cab"), cab, options));
    }

    /** Archives for the two default slots (cabinets 18 and 23, microphones 0 and 8 in each). */
    inline void writeDefaultSlotArchives (const juce::File& irFolder, const IrArchiveWriter::Options& options = floatOptions())
    {
        for (auto cabinet : { defaultCabinet1, defaultCabinet2 })
            writeKnownArchive (irFolder, cabinet, { knownMicrophone (cabinet, 0), knownMicrophone (cabinet, 8) }, options);
    }

    //==============================================================================
    /** Sets a parameter as a host does, from whatever thread, without waiting for the engine. */
    inline void setByHost (PluginAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Sets a parameter as a host would and waits until the engine's worker has rendered what
        the change asks for. */
    inline void setParameter (PluginAudioProcessor& processor, const juce::String& id, float value)
    {
        setByHost (processor, id, value);
        ASSERT_TRUE (processor.dspEngine->waitForIdle());
    }

    inline float getParameter (PluginAudioProcessor& processor, const juce::String& id)
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    /** Gives every parameter of one processor the value it has in another. */
    inline void copyAllParameters (PluginAudioProcessor& from, PluginAudioProcessor& to)
    {
        const auto& source = from.getParameters();
        const auto& target = to.getParameters();

        for (int i = 0; i < source.size(); ++i)
            target[i]->setValueNotifyingHost (source[i]->getValue());
    }

    /** A whole state as the processor saves it: the defaults with the given values. */
    inline juce::MemoryBlock stateWith (const std::vector<std::pair<juce::String, float>>& values)
    {
        PluginAudioProcessor saving;

        for (const auto& [id, value] : values)
            setParameter (saving, id, value);

        juce::MemoryBlock state;
        saving.getStateInformation (state);
        return state;
    }

    /** Loads both slots from their parameters, as the slot panels would. */
    inline void loadSlotsFromParameters (PluginAudioProcessor& processor)
    {
        for (int slot = 1; slot <= 2; ++slot)
        {
            const auto text = juce::String (slot);
            const auto id = positionId ((int) getParameter (processor, "micAimZ" + text),
                                        (int) getParameter (processor, "micAimX" + text),
                                        (int) getParameter (processor, "micDegree" + text));
            processor.dspEngine->loadIR ((int) getParameter (processor, "cabinets" + text),
                                         (int) getParameter (processor, "microphones" + text), id, text);
        }
    }

    /** One block of silence through processBlock, as a host's audio thread runs it. */
    inline void runOneBlock (PluginAudioProcessor& processor, int channels = 2, int numSamples = 512)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        juce::MidiBuffer midi;
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    /** Runs blocks as a host would, at a few milliseconds apart, until the condition holds; false
        when it still does not after a minute. */
    template <typename Condition>
    bool playUntil (PluginAudioProcessor& processor, Condition condition, int numSamples = 512)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            runOneBlock (processor, 2, numSamples);
            juce::Thread::sleep (5);
        }

        return true;
    }

    /** HP and LP as the slot filters design them, run fresh over one channel. */
    inline juce::AudioBuffer<float> slotFiltered (const juce::AudioBuffer<float>& slot, double sampleRate,
                                                  float lowCut = 20.0f, float highCut = 20000.0f)
    {
        using Coefficients = juce::dsp::IIR::Coefficients<float>;
        const auto q = (float) (1.0 / std::sqrt (2.0));
        juce::dsp::IIR::Filter<float> highPass (Coefficients::makeHighPass (sampleRate, lowCut, q));
        juce::dsp::IIR::Filter<float> lowPass (Coefficients::makeLowPass (sampleRate, highCut, q));

        juce::AudioBuffer<float> result;
        result.makeCopyOf (slot);

        for (int i = 0; i < result.getNumSamples(); ++i)
            result.setSample (0, i, lowPass.processSample (highPass.processSample (result.getSample (0, i))));

        return result;
    }

    /** The slot buffer a load must produce: the entry's first channel behind the offset. */
    inline juce::AudioBuffer<float> expectedSlot (const juce::AudioBuffer<float>& entry, int offset)
    {
        juce::AudioBuffer<float> slot (1, DSPmain::irLength);
        slot.clear();
        const auto count = juce::jmin (entry.getNumSamples(), DSPmain::irLength - offset);
        slot.copyFrom (0, offset, entry, 0, 0, count);
        return slot;
    }

    inline float maxDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB,
                                int numSamples, float scaleB = 1.0f)
    {
        float worst = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (channelA, i) - scaleB * b.getSample (channelB, i)));

        return worst;
    }

    /** Fills every channel of the buffer, one after the other, with white noise of the amplitude. */
    inline void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() * (2.0f * amplitude) - amplitude);
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    //==============================================================================
    /** Runs silent blocks as a host would until the engine has nothing owed: the worker has done
        what the blocks asked for (the slot loads) and what was owed before, and the newest impulse
        response has been handed over. Then runs on until JUCE's cross-fade to it has had its time,
        so that the next change is rendered at once. */
    inline void settle (PluginAudioProcessor& processor, int channels = 2, int numSamples = 512)
    {
        auto& engine = *processor.dspEngine;
        juce::AudioBuffer<float> buffer (channels, numSamples);
        juce::MidiBuffer midi;

        const auto run = [&]
        {
            ASSERT_TRUE (engine.waitForIdle());
            buffer.clear();
            processor.processBlock (buffer, midi);
        };

        // Owed work is only known once the worker's pass that may be running has finished.
        const auto workOwed = [&] { return engine.waitForIdle() && engine.hasWorkOwed(); };

        for (int pass = 0; pass < 2 || (workOwed() && pass < 400); ++pass)
            run();

        ASSERT_FALSE (engine.hasWorkOwed());

        const auto fadeBlocks = (int) std::ceil (0.05 * processor.currentSampleRate / numSamples) + 1;

        for (int pass = 0; pass < fadeBlocks; ++pass)
            run();
    }

    /** Points a slot's microphone at a position as a host does (see setByHost). */
    inline void setPositionByHost (PluginAudioProcessor& processor, int slot, int micAimZ, int micAimX, int micDegree)
    {
        const auto text = juce::String (slot);
        setByHost (processor, "micAimZ" + text, (float) micAimZ);
        setByHost (processor, "micAimX" + text, (float) micAimX);
        setByHost (processor, "micDegree" + text, (float) micDegree);
    }

    /** Points a slot at an entry as a host or a slot panel's controls do: its cabinet, microphone
        and the position parameters that name the position id (see setByHost). */
    inline void pointSlotByHost (PluginAudioProcessor& processor, int slot, int cabinet, int microphone, const juce::String& id)
    {
        const auto text = juce::String (slot);
        const auto lateral = id.substring (4, 8);
        const auto x = lateral == "XC00" ? 0 : (lateral.startsWith ("XL") ? -1 : 1) * lateral.substring (2).getIntValue();

        setByHost (processor, "cabinets" + text, (float) cabinet);
        setByHost (processor, "microphones" + text, (float) microphone);
        setPositionByHost (processor, slot, -id.substring (1, 3).getIntValue(), x, id.substring (10).getIntValue());
        ASSERT_EQ (positionId ((int) getParameter (processor, "micAimZ" + text), (int) getParameter (processor, "micAimX" + text),
                               (int) getParameter (processor, "micDegree" + text)), id);
    }

    //==============================================================================
    /** A processor with its own folders; archives are written before it is built. */
    struct Rig
    {
        /** Runs the installer on the impulse-response folder, then builds the processor, whose scan
            finds what the installer wrote. */
        explicit Rig (const std::function<void (const juce::File& irFolder)>& install
                          = [] (const juce::File& folder) { writeDefaultSlotArchives (folder); })
        {
            install (folders.irFolder());
            processor = std::make_unique<PluginAudioProcessor>();
        }

        DSPmain& engine() { return *processor->dspEngine; }

        void set (const juce::String& id, float value) { setParameter (*processor, id, value); }

        /** Loads both slots from their parameters, as the slot panels would, and renders, as the
            load of a new entry does (a preparation may have loaded them already). */
        void loadBothSlots()
        {
            loadSlotsFromParameters (*processor);
            engine().renderIR();
        }

        /** The response rendered last: the preparation's, or a later one's. */
        juce::AudioBuffer<float> renderedIR()
        {
            juce::AudioBuffer<float> ir;
            EXPECT_TRUE (engine().copyRenderedImpulseResponse (ir));
            return ir;
        }

        /** Runs silent blocks until the engine has nothing owed and JUCE's cross-fade is over
            (settle). */
        void silentBlock (int channels = 2, int numSamples = 512) { settle (*processor, channels, numSamples); }

        TestFolders folders;
        std::unique_ptr<PluginAudioProcessor> processor;
    };

    /** A rig playing at 48000 Hz in blocks of 512, both slots loaded from their parameters. */
    inline std::unique_ptr<Rig> playingRig()
    {
        auto rig = std::make_unique<Rig>();
        rig->processor->prepareToPlay (48000.0, 512);
        rig->silentBlock();
        return rig;
    }

    /** What a slot of the rig's engine holds now. */
    inline juce::AudioBuffer<float> slotOf (Rig& rig, int slot)
    {
        juce::AudioBuffer<float> buffer;
        rig.engine().copySlotBuffer (slot, buffer);
        return buffer;
    }

    /** True when a slot of the rig's engine holds exactly the expected buffer now. */
    inline bool slotHolds (Rig& rig, int slot, const juce::AudioBuffer<float>& expected)
    {
        return maxDifference (slotOf (rig, slot), 0, expected, 0, DSPmain::irLength) == 0.0f;
    }

    inline void expectSlotHolds (Rig& rig, int slot, const juce::AudioBuffer<float>& expected, float tolerance = 0.0f)
    {
        const auto actual = slotOf (rig, slot);
        ASSERT_EQ (actual.getNumChannels(), 1);
        ASSERT_EQ (actual.getNumSamples(), DSPmain::irLength);
        EXPECT_LE (maxDifference (actual, 0, expected, 0, DSPmain::irLength), tolerance) << "slot " << slot;
    }

    /** What a slot holds after a load that was refused or dropped. */
    inline juce::AudioBuffer<float> silentSlot()
    {
        juce::AudioBuffer<float> silence (1, DSPmain::irLength);
        silence.clear();
        return silence;
    }

    /** The default pair of slots as the loads put them (offset 0). */
    inline juce::AudioBuffer<float> defaultSlot (int slot)
    {
        return slot == 1 ? expectedSlot (knownEntry (defaultCabinet1, defaultMicrophone1, defaultPosition1), 0)
                         : expectedSlot (knownEntry (defaultCabinet2, defaultMicrophone2, defaultPosition2), 0);
    }

    /** What a fresh processor over the same folders renders for the settings that the function
        gives it before it is prepared: both slots loaded as the slot panels would load them. */
    inline juce::AudioBuffer<float> freshRenderWith (const std::function<void (PluginAudioProcessor&)>& applySettings)
    {
        PluginAudioProcessor reference;
        applySettings (reference);
        reference.prepareToPlay (48000.0, 256);
        loadSlotsFromParameters (reference);

        juce::AudioBuffer<float> ir;
        EXPECT_TRUE (reference.dspEngine->copyRenderedImpulseResponse (ir));
        return ir;
    }

    /** What a fresh processor over the same folders renders for the processor's current settings. */
    inline juce::AudioBuffer<float> freshRender (PluginAudioProcessor& processor)
    {
        return freshRenderWith ([&processor] (PluginAudioProcessor& reference) { copyAllParameters (processor, reference); });
    }

    /** Feeds an impulse every period through processBlock until one period's response matches the
        expected impulse response in every channel, or the bound is reached. JUCE's convolution
        builds a new response on its own thread and cross-fades to it, so the first periods may
        still carry the previous one. Returns the worst difference of the last period. */
    inline float worstDifferenceAfterSettling (PluginAudioProcessor& processor, const juce::AudioBuffer<float>& expected,
                                               int channels, int blockSize = 512, int maxPeriods = 400,
                                               float tolerance = 2.0e-5f)
    {
        constexpr int period = 16384;
        const auto blocksPerPeriod = period / blockSize;
        juce::AudioBuffer<float> response (channels, period);
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        float worst = 1.0e9f;

        for (int p = 0; p < maxPeriods; ++p)
        {
            for (int b = 0; b < blocksPerPeriod; ++b)
            {
                block.clear();

                if (b == 0)
                    for (int channel = 0; channel < channels; ++channel)
                        block.setSample (channel, 0, 1.0f);

                processor.processBlock (block, midi);

                for (int channel = 0; channel < channels; ++channel)
                    response.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
            }

            worst = 0.0f;

            for (int channel = 0; channel < channels; ++channel)
            {
                worst = juce::jmax (worst, maxDifference (response, channel, expected, juce::jmin (channel, expected.getNumChannels() - 1),
                                                          expected.getNumSamples()));

                for (int i = expected.getNumSamples(); i < period; ++i)
                    worst = juce::jmax (worst, std::abs (response.getSample (channel, i)));
            }

            if (worst < tolerance)
                return worst;

            // Give the convolution's loader thread a chance to finish the new response.
            std::this_thread::yield();
        }

        return worst;
    }
}
