#pragma once

#include "library/SafeFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

//==============================================================================
/** The preset store of one processor instance: the three preset folders, the index of every preset
    in them (mirrored in "files.xml"), the current and pending preset, the two compare memories and
    the flag by which a state restore asks the menu bar to refresh.

    The processor base creates exactly one store and deletes it; the store never owns the processor.
    The menu bar reaches several fields directly, so they are public.

    Every operation runs on the message thread, or on the thread that constructs the processor while
    the constructor calls it. The one field shared with other threads is stateFromHost.

    Implementation: this file and PresetManager.cpp (fields, folders, lookups), PresetIndex.cpp (the
    index and "files.xml"), PresetSelection.cpp (selection, loading, compare memories) and
    PresetSaving.cpp (saving and deleting).
*/
class PresetManager
{
public:
    /** Builds the store and its index (the folders and "files.xml" are made when missing).
        Thread that constructs the processor.
    */
    PresetManager (juce::AudioProcessor& processor,
                   juce::String settingsFolder,
                   juce::String userPresetFolder,
                   juce::AudioProcessorValueTreeState* valueTreeState,
                   juce::String defaultPresetName,
                   juce::String productCode);

    /** Releases the store's own members only: the processor and its parameter tree may already be
        gone when the store is deleted.
    */
    ~PresetManager();

    //==============================================================================
    /** Kind numbers name a kind tree of the index. */
    enum Kind { factoryKind = 0, artistsKind = 1, userKind = 2, noKind = -1 };

    /** Folder numbers name one of the store's folders. */
    enum Folder { settingsFolderNumber = 0, factoryFolderNumber = 1, artistsFolderNumber = 2, userFolderNumber = 3 };

    /** The folder of the given number, created first when it does not exist; an unknown number gives
        the empty path. Every call looks again. Message thread.
    */
    juce::File getPresetFolder (int folderNumber) const;

    /** The folder tree of a kind, or an invalid tree. Message thread. */
    juce::ValueTree getKindTree (int kind) const;

    /** The kind of a node: the kind tree it lies below at any depth, or noKind. Message thread. */
    int getPresetKind (const juce::ValueTree& node) const;

    /** The kind of currentPreset. Message thread. */
    int getCurrentPresetKind() const;

    /** The default factory preset's node directly in the Factory folder tree, or an invalid tree. Message thread. */
    juce::ValueTree findDefaultPreset() const;

    /** The file a node stands for, rebuilt from its place in the index and its "name" (never from its
        "path"). Message thread.
    */
    juce::File getPresetFile (const juce::ValueTree& node) const;

    //==============================================================================
    /** Reads "files.xml" (or starts a new index when it is missing or unreadable), rebuilds the index
        from the folders and writes "files.xml" again. Message thread.
    */
    void loadIndex();

    /** Replaces "files.xml" whole with the index; a failed write leaves the index as it is. Message thread. */
    void saveIndex();

    /** Rebuilds the index from the folders, the default factory preset first, then saves it. Message thread. */
    void refreshIndex();

    /** A new "Files" tree scanned from the three preset folders. Message thread. */
    juce::ValueTree buildIndexTree() const;

    /** The "presets" node of a folder with everything below it, sorted. The walk is bounded in
        depth and in the number of entries it looks at, and follows a symbolic link only to a
        folder inside the scanned folder that is not one it is already in. Any thread.
    */
    static juce::ValueTree scanPresetFolder (const juce::File& folder);

    /** How many folder levels below its root scanPresetFolder goes, and how many directory entries
        (of any kind) it looks at in all; what lies beyond is left out of the index. */
    static constexpr int maximumScanDepth = 8;
    static constexpr int maximumScanEntries = 10000;

    /** Natural order of the "name" properties with blanks removed, letter case ignored; negative when
        the first node sorts first. Any thread.
    */
    static int comparePresetNames (const juce::ValueTree& first, const juce::ValueTree& second);

    /** comparePresetNames in the form juce::ValueTree::sort takes. */
    struct NameOrder
    {
        int compareElements (const juce::ValueTree& first, const juce::ValueTree& second) const
        {
            return comparePresetNames (first, second);
        }
    };

    /** The first preset below the tree (depth first, in child order) whose "path" equals the path
        exactly, or an invalid tree. Any thread that owns the tree.
    */
    static juce::ValueTree findPresetByPath (const juce::ValueTree& tree, const juce::String& path);

    //==============================================================================
    /** Makes the node current and loads its file when it exists. Message thread. */
    void selectPreset (juce::ValueTree node);

    /** Selects the entry after the current one in its folder; no wrap-around. Message thread. */
    void selectNextPreset();

    /** Selects the entry before the current one in its folder; no wrap-around. Message thread. */
    void selectPreviousPreset();

    /** Applies a file's bytes as the processor's state. When they are a state block, the file's full
        path is recorded as the state's "path" in the same replacement. Message thread.
    */
    void loadPresetFile (const juce::File& file);

    /** Chooses the starting preset: the default factory preset, else the first user entry or a
        placeholder. Message thread (and the constructing thread).
    */
    void selectInitialPreset();

    /** Fills both compare memories with the processor's current state. Message thread. */
    void resetCompareStates();

    //==============================================================================
    /** Prepares the node that the next saveCurrentPreset places, for a name without extension.
        A name with nothing left once made safe for a file name ("", "...") is refused: the pending
        node is dropped and false returned. Message thread.
    */
    bool setPendingPresetName (const juce::String& name);

    /** The file that saveCurrentPreset would write now, or the empty file when it would write none.
        Message thread.
    */
    juce::File getSaveTargetFile();

    /** Writes the processor's state to the file getSaveTargetFile names, replacing it whole or not
        at all; once it is written, places the pending node when it names another file than the
        current preset, makes it current and refills the active compare memory with that state.

        False when no file was written: there is no target, or the write failed (a full disk, a
        folder that cannot be written to). Then the file on disk, the index, the current and
        pending presets and the compare memories are all as they were, and no file is left under a
        new name. Message thread.
    */
    bool saveCurrentPreset();

    /** Deletes the current user preset's file and entry, reloads the index and selects the initial
        preset; anything but a user preset is left alone. Message thread.
    */
    void deleteCurrentPreset();

    //==============================================================================
    juce::String productCode;
    juce::AudioProcessor* processor = nullptr;
    int compareSlot = 0;
    juce::MemoryBlock compareStateA, compareStateB;
    juce::String settingsFolder;
    juce::String userPresetFolder;
    juce::ValueTree presetIndex;
    juce::ValueTree currentPreset;
    juce::ValueTree pendingPreset;
    juce::String defaultPresetName;
    juce::String powerParameterId;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;

    /** How saveCurrentPreset opens the stream a preset file is written through; tests put in one
        that fails. Message thread.
    */
    SafeFile::OutputStream::Opener openPresetStream = SafeFile::OutputStream::open;

    /** How preset files and "files.xml" are given the mode and owner of the files they replace;
        tests put in calls that fail as a file system that keeps no permissions does. Message thread.
    */
    SafeFile::Access fileAccess = SafeFile::Access::system();

    /** Raised by every state restore that applied a parameter state (any thread); the menu bar's
        timer clears it with an exchange.
    */
    std::atomic<bool> stateFromHost { false };

private:
    void addKindTree (juce::ValueTree& root, const juce::String& kindName, int folderNumber) const;
    juce::File getIndexFile() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
