#pragma once

#include "common/TestFolders.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

//==============================================================================
/** A fresh temporary root with helpers to lay out preset folders and to build processors in it. */
class PresetTest : public ::testing::Test
{
protected:
    TestFolders folders;

    juce::File settings() const    { return folders.settingsFolder(); }
    juce::File factory() const     { return settings().getChildFile ("Presets/Factory"); }
    juce::File artists() const     { return settings().getChildFile ("Presets/Artists"); }
    juce::File user() const        { return folders.userPresetFolder(); }
    juce::File indexFile() const   { return settings().getChildFile ("files.xml"); }

    /** A state block as the processor writes it, holding only "bass" (the other parameters keep
        their values when it is applied).
    */
    static juce::MemoryBlock stateBlockWithBass (int bass)
    {
        juce::XmlElement root ("parametros");
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", "bass");
        param->setAttribute ("value", bass);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }

    /** Writes a preset file (parent folders made) whose state sets "bass". */
    static juce::File writePreset (const juce::File& file, int bass = 50)
    {
        file.getParentDirectory().createDirectory();
        const auto block = stateBlockWithBass (bass);
        EXPECT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        return file;
    }

    /** Drops the processor and every preset file, so that the next case of a table starts from an
        empty root. */
    virtual void startAfresh()
    {
        processor.reset();
        settings().deleteRecursively();
        user().deleteRecursively();
    }

    /** A file named the way the case tables name them: "F:" relative to the settings folder, "U:"
        relative to the user folder. */
    juce::File resolve (const juce::String& where) const
    {
        return (where.startsWith ("F:") ? settings() : user()).getChildFile (where.substring (2));
    }

    /** Builds the processor (and with it the store) in the temporary root. */
    PresetManager& startProcessor()
    {
        processor.reset();
        processor = std::make_unique<PluginAudioProcessor>();
        return store();
    }

    PresetManager& store() { return *processor->presetManager; }

    /** Selects the preset of a file, as picking it from the menu does; fails when no node of the
        index names the file. */
    void makeCurrent (const juce::File& file)
    {
        const auto node = PresetManager::findPresetByPath (store().presetIndex, file.getFullPathName());
        ASSERT_TRUE (node.isValid()) << file.getFullPathName();
        store().selectPreset (node);
    }

    /** Restores a state as a host does: one that sets "bass" and names the preset file it came from. */
    void restoreStateWithPath (int bassValue, const juce::String& path)
    {
        const auto withBass = stateBlockWithBass (bassValue);
        auto xml = juce::AudioProcessor::getXmlFromBinary (withBass.getData(), (int) withBass.getSize());
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("path", path);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    int bass() { return (int) processor->getValueTreeState().getRawParameterValue ("bass")->load(); }

    juce::String statePath()
    {
        return processor->getValueTreeState().copyState().getProperty ("path").toString();
    }

    /** The names of a folder node's children, in order. */
    static juce::StringArray childNames (const juce::ValueTree& node)
    {
        juce::StringArray names;

        for (const auto& child : node)
            names.add (child.getProperty ("name").toString());

        return names;
    }

    static juce::ValueTree childNamed (const juce::ValueTree& node, const juce::String& name)
    {
        return node.getChildWithProperty ("name", name);
    }

    std::unique_ptr<PluginAudioProcessor> processor;
};
