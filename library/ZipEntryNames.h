#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

//==============================================================================
/** The entry names of a ZIP archive, in the order and with the indices that juce::ZipFile gives
    them, read from the central directory alone.

    juce::ZipFile also converts every entry's time stamp to local time, which costs a time-zone
    look-up per entry; for a full library of about 50000 entries that dominated the processor's
    construction. This reader follows juce::ZipFile's way of finding and walking the central
    directory step for step, so that an index found here opens the same entry through
    juce::ZipFile, and keeps the names as the directory's raw UTF-8 bytes until asked.

    An unreadable or damaged archive gives fewer names or none, and so does one whose directory
    claims more than 32 MB. Any thread; each object is used by one thread.
*/
class ZipEntryNames
{
public:
    /** No names. */
    ZipEntryNames() = default;

    explicit ZipEntryNames (juce::InputStream& archive);

    /** No names when the file cannot be opened. */
    explicit ZipEntryNames (const juce::File& archive);

    int size() const noexcept { return (int) spans.size(); }

    /** The raw UTF-8 bytes of the name of entry i (0 <= i < size()). */
    std::string_view bytes (int i) const noexcept;

    /** The name of entry i as text; empty outside 0..size()-1. */
    juce::String name (int i) const;

    /** Every name as text. */
    juce::StringArray toStringArray() const;

private:
    void read (juce::InputStream&);

    juce::MemoryBlock directory;
    std::vector<std::pair<size_t, size_t>> spans;   // offset and length of each name in directory

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZipEntryNames)
};
