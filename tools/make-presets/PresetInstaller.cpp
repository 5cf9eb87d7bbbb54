/*
 * Turns the preset definitions into preset files. It first checks whether the factory and artist
 * folders already hold any .preset file. If either group still needs writing, it points the
 * special-folder environment variables into a temporary folder and builds a processor there. It
 * then captures that processor's default state, and for each definition it resets to that state,
 * applies the values and writes the resulting state block.
 */
#include "PresetInstaller.h"
#include "PresetDefinitions.h"

#include "processor/PluginProcessor.h"
#include "processor/SpecialFolders.h"

#include <cstdlib>

namespace
{
    constexpr const char* folderVariables[] = { "TARNWICK_COMMON_DATA_DIR", "TARNWICK_USER_DATA_DIR", "TARNWICK_DOCUMENTS_DIR" };

    void setVariable (const char* name, const juce::String& value)
    {
       #if JUCE_WINDOWS
        _putenv_s (name, value.toRawUTF8());
       #else
        ::setenv (name, value.toRawUTF8(), 1);
       #endif
    }

    void clearVariable (const char* name)
    {
       #if JUCE_WINDOWS
        // On Windows, an empty value given to _putenv_s removes the variable, which matches
        // unsetenv on other platforms.
        _putenv_s (name, "");
       #else
        ::unsetenv (name);
       #endif
    }

    //==============================================================================
    /** Points the special folders into a fresh temporary folder while it lives, then puts the
        previous values back and deletes the folder.
    */
    class ThrowAwayFolders
    {
    public:
        // getNonexistentChildFile picks a name not yet taken in the temp directory, so a folder
        // left over from an earlier run is not reused.
        ThrowAwayFolders()
            : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("tarnwick-make-presets", {}, false))
        {
            root.createDirectory();

            for (auto* variable : folderVariables)
            {
                // Only variables that were already set are remembered; unset ones are left out, so
                // the destructor removes them instead of setting them to an empty string.
                if (auto* value = std::getenv (variable))
                    previous.set (variable, value);

                auto folder = root.getChildFile (variable);
                folder.createDirectory();
                setVariable (variable, folder.getFullPathName());
            }
        }

        ~ThrowAwayFolders()
        {
            for (auto* variable : folderVariables)
            {
                if (previous.containsKey (variable))
                    setVariable (variable, previous[variable]);
                else
                    clearVariable (variable);
            }

            root.deleteRecursively();
        }

    private:
        juce::File root;
        juce::StringPairArray previous;

        JUCE_DECLARE_NON_COPYABLE (ThrowAwayFolders)
    };

    //==============================================================================
    bool holdsPresets (const juce::File& folder)
    {
        // The search is recursive, so a preset in any artist subfolder counts; a folder that does
        // not exist yields no files and gives false.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
            if (file.hasFileExtension ("preset"))
                return true;

        return false;
    }

    void applyValues (juce::AudioProcessorValueTreeState& tree, const PresetDefinition& definition)
    {
        for (const auto& [id, value] : definition.values)
        {
            auto* parameter = tree.getParameter (id);
            jassert (parameter != nullptr);

            // An unknown ID stops debug builds at the assertion above; release builds skip it, so
            // the rest of the preset is still applied.
            if (parameter != nullptr)
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    bool writeBlock (const juce::File& file, const juce::MemoryBlock& block)
    {
        return file.getParentDirectory().createDirectory().wasOk()
            && file.replaceWithData (block.getData(), block.getSize());
    }
}

//==============================================================================
juce::File PresetInstaller::getDefaultSettingsFolder()
{
    // The same folder as the processor's getDataFolder.
    return SpecialFolders::commonApplicationData()
        .getChildFile ("Kestrine")
        .getChildFile ("Tarnwick Quellin Edition");
}

PresetInstaller::Outcome PresetInstaller::installPresets (const juce::File& settingsFolder)
{
    Outcome outcome;

    const auto factoryFolder = settingsFolder.getChildFile ("Presets").getChildFile ("Factory");
    const auto artistsFolder = settingsFolder.getChildFile ("Presets").getChildFile ("Artists");
    outcome.factorySkipped = holdsPresets (factoryFolder);
    outcome.artistsSkipped = holdsPresets (artistsFolder);

    // Returning here means no processor is built and no environment variable is touched when both
    // groups are already present.
    if (outcome.factorySkipped && outcome.artistsSkipped)
        return outcome;

    // This is declared before the processor so its folders are in place while the processor is
    // built, and it is destroyed after the processor because locals are destroyed in reverse
    // order.
    ThrowAwayFolders folders;
    PluginAudioProcessor processor;
    auto& tree = processor.getValueTreeState();

    // Each preset starts from the parameter defaults of a fresh processor, which has loaded no preset
    // (its folders are empty), so the blocks carry no "path".
    juce::MemoryBlock defaults;
    processor.getStateInformation (defaults);

    for (const auto& definition : getPresetDefinitions())
    {
        const auto isFactory = definition.artist.isEmpty();

        if (isFactory ? outcome.factorySkipped : outcome.artistsSkipped)
            continue;

        // Resetting to the captured defaults keeps values from the previous preset out of this
        // one.
        processor.setStateInformation (defaults.getData(), (int) defaults.getSize());
        applyValues (tree, definition);

        juce::MemoryBlock block;
        processor.getStateInformation (block);

        const auto file = (isFactory ? factoryFolder : artistsFolder.getChildFile (definition.artist))
                              .getChildFile (definition.name + ".preset");

        // A failed write marks the outcome but does not stop the loop, so the remaining presets
        // are still attempted.
        if (writeBlock (file, block))
            ++outcome.written;
        else
            outcome.failed = true;
    }

    return outcome;
}
