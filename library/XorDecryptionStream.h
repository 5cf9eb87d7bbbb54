#pragma once

#include <juce_core/juce_core.h>

#include <vector>

//==============================================================================
/** Deciphers another stream while reading it: the byte at stream position j is combined by XOR
    with key byte j modulo the key length, however the stream is read or positioned.

    The source stays owned by the caller's pointer; this stream only borrows it.
*/
class XorDecryptionStream : public juce::InputStream
{
public:
    XorDecryptionStream (std::unique_ptr<juce::InputStream>& source, std::vector<char> key);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream>& source;
    std::vector<char> key;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XorDecryptionStream)
};
