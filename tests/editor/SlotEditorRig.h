#pragma once

#include "archive/IrArchiveWriter.h"
#include "common/TestFolders.h"
#include "dsp/DSPmain.h"
#include "editor/SlotEditor.h"
#include "library/CabinetTables.h"
#include "library/PositionId.h"
#include "menubar/UrlOpener.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <set>

#include <functional>
#include <map>
#include <vector>

//==============================================================================
/** Two slot panels on a real processor over a small impulse-response library written into a test
    folder. Every position entry is a short WAV whose second sample is a marker naming its cabinet,
    microphone and position, so a test reads from the engine's slot buffer which entry a gesture
    loaded. Pages the panels open are recorded, never shown.
*/
namespace SlotEditorRig
{
    /** A marker value unique to cabinet, microphone and position, exact in 24-bit samples. */
    inline float markerFor (int cabinet, int microphone, const juce::String& positionIdText)
    {
        const auto position = IrArchiveWriter::positionIndex (positionIdText);
        const auto code = (cabinet * CabinetTables::numMicrophones + microphone) * CabinetTables::numPositions + position + 1;
        return (float) code / (float) (1 << 23) * 16.0f;
    }

    /** What is installed: cabinet index to the names of its microphones. */
    using Library = std::map<int, juce::StringArray>;

    /** Cabinets 18 and 23 (the slots' defaults), 5 with "87" only and 30; everything else, 7
        among it, is not installed. */
    inline Library smallLibrary()
    {
        return { { 18, { "57", "421M" } }, { 23, { "57", "545D" } }, { 5, { "87" } }, { 30, { "57", "545D", "906" } } };
    }

    /** All 35 cabinets with the two default microphones. */
    inline Library fullLibrary()
    {
        Library library;

        for (int c = 0; c < CabinetTables::numCabinets; ++c)
            library[c] = { "57", "545D" };

        return library;
    }

    inline void install (const juce::File& irFolder, const Library& library)
    {
        irFolder.createDirectory();

        for (const auto& [cabinet, microphones] : library)
        {
            IrArchiveWriter::Cabinet cab;
            cab.folderName = getCabinetFileName (cabinet);

            for (const auto& name : microphones)
            {
                const auto m = getMicrophoneIndex (name);
                IrArchiveWriter::Microphone mic;
                mic.name = name;
                mic.tokens = IrArchiveWriter::shuffledTokenOrder (1000 + cabinet * 100 + m);
                mic.audio = [c = cabinet, m] (const juce::String& id)
                {
                    juce::AudioBuffer<float> buffer (1, 8);
                    buffer.clear();
                    buffer.setSample (0, 0, 0.5f);
                    buffer.setSample (0, 1, markerFor (c, m, id));
                    return buffer;
                };
                cab.microphones.push_back (mic);
            }

            ASSERT_TRUE (IrArchiveWriter::writeOwnArchive (irFolder.getChildFile (cab.folderName + ".cab"), cab, {}));
        }
    }

    /** Runs the message loop for a few short slices, so that pending asynchronous notifications
        (slider and selector updates, attachments) are delivered. */
    inline void pump (int slices = 4)
    {
        for (int i = 0; i < slices; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    //==============================================================================
    struct Rig
    {
        explicit Rig (const Library& library = smallLibrary())
        {
            install (folders.irFolder(), library);
            processor = std::make_unique<PluginAudioProcessor>();
            processor->stateSyncPending = false;
        }

        ~Rig()
        {
            slots[0].reset();
            slots[1].reset();
        }

        /** Builds the panel of slot 1 or 2 at a typical size. */
        SlotEditor& open (int slot)
        {
            auto& panel = slots[slot - 1];
            panel = std::make_unique<SlotEditor> (*processor, processor->valueTreeState, juce::String (slot));
            panel->setSize (580, 480);
            return *panel;
        }

        SlotEditor& panel (int slot) { return *slots[slot - 1]; }

        /** The marker of the entry in the engine's slot buffer, or 0 when the slot is empty. */
        float loadedMarker (int slot)
        {
            juce::AudioBuffer<float> buffer;
            processor->dspEngine->copySlotBuffer (slot, buffer);
            return buffer.getNumSamples() > 1 ? buffer.getSample (0, 1) : 0.0f;
        }

        /** Empties a slot's buffer through the engine, so the next load shows. */
        void forgetLoadedEntry (int slot)
        {
            // An entry that is not installed leaves the slot as it is, so load one whose marker is
            // known and differs from every gesture under test: cabinet 30, microphone "906".
            processor->dspEngine->loadIR (30, getMicrophoneIndex ("906"), "Z02_XR06_W02", juce::String (slot));
        }

        static float otherMarker() { return markerFor (30, getMicrophoneIndex ("906"), "Z02_XR06_W02"); }

        void set (const juce::String& id, float value)
        {
            auto* parameter = processor->valueTreeState.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        float get (const juce::String& id) const
        {
            return processor->valueTreeState.getRawParameterValue (id)->load();
        }

        /** The value a host sees, from the parameter object rather than the tree's raw copy. */
        float hostValue (const juce::String& id) const
        {
            auto* parameter = processor->valueTreeState.getParameter (id);
            return parameter->convertFrom0to1 (parameter->getValue());
        }

        TestFolders folders;
        std::vector<juce::URL> openedPages;
        kestrine::UrlOpener::ScopedOverride opener { [this] (const juce::URL& url) { openedPages.push_back (url); } };
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<SlotEditor> slots[2];
    };

    inline float marker (int cabinet, const char* microphone, const juce::String& position)
    {
        return markerFor (cabinet, getMicrophoneIndex (microphone), position);
    }
}
