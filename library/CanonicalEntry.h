#pragma once

#include "library/IrEntryHeader.h"

#include <juce_core/juce_core.h>

//==============================================================================
/** The file that JUCE's reader gets in place of an accepted WAV or AIFF entry: a fresh header and
    a copy of the sound data, nothing else.

    Whatever else an entry holds (cue points, labels, XML, markers, padding of any shape) never
    reaches a reader, so the only work a decode does is the work its format and sound chunks ask
    for, and those the header check has bounded.

    - WAV: "RIFF"/"WAVE" with a plain 16-byte "fmt " (integer or floating point, as checked) and
      "data" holding the whole frames of the entry's sound data;
    - AIFF: "FORM"/"AIFF" with an 18-byte "COMM" for big-endian integer samples, "FORM"/"AIFC"
      with a "COMM" naming "sowt" or "fl32" otherwise, then "SSND" with the frames the entry's
      COMM declares.

    Any thread; reads only the bytes it is given.
*/
namespace CanonicalEntry
{
    /** The rebuilt file for an entry that IrEntryHeader::check accepted as WAV or AIFF with this
        layout; empty for the other containers. */
    juce::MemoryBlock rebuild (const void* entry, const IrEntryHeader::Layout& layout);
}
