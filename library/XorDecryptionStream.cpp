/*
 * Deciphers a borrowed source stream with a repeating XOR key. Length, position and seeking pass
 * straight to the source, and only read changes bytes.
 */
#include "library/XorDecryptionStream.h"

XorDecryptionStream::XorDecryptionStream (std::unique_ptr<juce::InputStream>& s, std::vector<char> k)
    : source (s), key (std::move (k))
{
    jassert (! key.empty());
}

juce::int64 XorDecryptionStream::getTotalLength()           { return source->getTotalLength(); }
bool XorDecryptionStream::isExhausted()                     { return source->isExhausted(); }
juce::int64 XorDecryptionStream::getPosition()              { return source->getPosition(); }
bool XorDecryptionStream::setPosition (juce::int64 position) { return source->setPosition (position); }

int XorDecryptionStream::read (void* destBuffer, int maxBytesToRead)
{
    // An empty key would make the modulo below divide by zero; the constructor's jassert catches
    // it only in debug builds.
    if (maxBytesToRead <= 0 || key.empty())
        return 0;

    const auto keyLength = (juce::uint64) key.size();
    // The key offset comes from the source's position before reading, so deciphering stays aligned
    // after any setPosition. With a 3-byte key at position 7, the first byte uses key[1].
    auto k = (size_t) ((juce::uint64) source->getPosition() % keyLength);

    // Deciphering in place in the destination gives the same bytes as a separate temporary buffer.
    auto* dest = static_cast<char*> (destBuffer);
    const auto bytesRead = source->read (dest, maxBytesToRead);

    // Only the bytes actually read are changed, and the offset wraps to 0 at the key's end.
    for (int i = 0; i < bytesRead; ++i)
    {
        dest[i] = (char) (key[k] ^ dest[i]);

        if (++k == key.size())
            k = 0;
    }

    return bytesRead;
}
