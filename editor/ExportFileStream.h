#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

//==============================================================================
/** The stream an exported file is written through. juce::FileOutputStream keeps what it is given
    in its buffer and writes it only when the buffer fills or is flushed; a write that fails then
    (a full disk) shows only in its status, which the plain juce::OutputStream does not tell. The
    export asks for it here before it trusts the file. Message thread.
*/
class ExportFileStream : public juce::OutputStream
{
public:
    /** Ok while every byte given so far and flushed has reached the file. */
    virtual juce::Result getStatus() const = 0;

    /** The real stream: a juce::FileOutputStream with a 32768-byte buffer, writing from the start of
        the file. Null when the file cannot be opened for writing. */
    static std::unique_ptr<ExportFileStream> open (const juce::File&);

    /** How the export opens its stream; tests put one in that fails. */
    using Opener = std::function<std::unique_ptr<ExportFileStream> (const juce::File&)>;
};
