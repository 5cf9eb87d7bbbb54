#include "presets/PresetManager.h"
#include "library/SafeXml.h"
#include "presets/PresetIndexIds.h"
#include "processor/MenuAudioProcessor.h"

#include <limits>

void PresetManager::selectPreset (juce::ValueTree node)
{
    currentPreset = node;
    pendingPreset = juce::ValueTree();

    const auto file = getPresetFile (currentPreset);

    if (file != juce::File() && file.existsAsFile())
        loadPresetFile (file);
}

void PresetManager::selectNextPreset()
{
    auto parent = currentPreset.getParent();

    if (! parent.isValid())
        return;

    auto next = parent.getChild (parent.indexOf (currentPreset) + 1);

    if (next.isValid())
        selectPreset (next);
}

void PresetManager::selectPreviousPreset()
{
    auto parent = currentPreset.getParent();

    if (! parent.isValid())
        return;

    const auto index = parent.indexOf (currentPreset);

    if (index > 0)
        selectPreset (parent.getChild (index - 1));
}

void PresetManager::loadPresetFile (const juce::File& file)
{
    // A preset is a file anyone can hand over: it is read only up to the largest block a restore
    // accepts, and a larger one is left alone like an unreadable one.
    juce::MemoryBlock data;

    if (! SafeXml::readFileWithLimit (file, SafeXml::maximumStateBlockBytes, data))
        return;

    if (dynamic_cast<kestrine::MenuAudioProcessor*> (processor) == nullptr)
        return;

    // The file's path goes into the state inside the block that is applied, rather than being set
    // on the parameter tree afterwards. The tree's state may only be touched under the tree's own
    // lock, because a host thread can be copying it for a project save at any moment, and that lock
    // is private to the tree; its state replacement takes it. So the path arrives together with the
    // values in one locked replacement, and a block that the processor refuses (not a state block,
    // another root) brings no path with it either.
    const auto dataSize = (int) juce::jmin (data.getSize(), (size_t) std::numeric_limits<int>::max());

    if (auto xml = SafeXml::parseStateBlock (data.getData(), data.getSize()))
    {
        xml->setAttribute (PresetIndexIds::path, file.getFullPathName());

        juce::MemoryBlock withPath;
        juce::AudioProcessor::copyXmlToBinary (*xml, withPath);
        processor->setStateInformation (withPath.getData(), (int) withPath.getSize());
        return;
    }

    processor->setStateInformation (data.getData(), dataSize);
}

void PresetManager::selectInitialPreset()
{
    pendingPreset = juce::ValueTree();

    auto factoryTree = getKindTree (factoryKind);

    if (factoryTree.isValid() && factoryTree.getNumChildren() > 0)
    {
        if (auto defaultPreset = findDefaultPreset(); defaultPreset.isValid())
            selectPreset (defaultPreset);

        return;
    }

    auto userTree = getKindTree (userKind);

    if (userTree.getNumChildren() > 0)
    {
        currentPreset = userTree.getChild (0);
        return;
    }

    juce::ValueTree placeholder (PresetIndexIds::preset);
    placeholder.setProperty (PresetIndexIds::name, PresetIndexIds::placeholderName, nullptr);

    if (userTree.isValid())
    {
        auto previous = userTree.getChildWithProperty (PresetIndexIds::name, PresetIndexIds::placeholderName);
        userTree.removeChild (previous, nullptr);
        userTree.appendChild (placeholder, nullptr);
    }

    currentPreset = placeholder;
}

void PresetManager::resetCompareStates()
{
    compareStateA.reset();
    compareStateB.reset();

    processor->getStateInformation (compareStateA);
    processor->getStateInformation (compareStateB);
}
