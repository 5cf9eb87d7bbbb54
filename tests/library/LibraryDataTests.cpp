/*
 * Tests the library's data layer: deciphering what IrArchiveWriter::encipher produced, the
 * token-to-position table, position texts, and cipher-key checking and override.
 * XorDecryptionStream is read from many start positions in many chunk sizes and compared with the
 * plain bytes. The TARNWICK_IR_KEY override is checked in a separate child process for each value,
 * with the variable set only while that process starts and restored afterwards.
 */
#include "archive/IrArchiveWriter.h"

#include "library/CiphManager.h"
#include "library/CipherKey.h"
#include "library/IrLibraryData.h"
#include "library/PositionId.h"
#include "library/XorDecryptionStream.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    /** A deterministic plain text longer than three key lengths. */
    juce::MemoryBlock plainBytes (size_t size)
    {
        juce::MemoryBlock block (size);
        // The fixed seed makes every call with the same size return the same bytes, so a test can
        // compare the deciphered result against slices of one call.
        juce::Random random (7);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);

        return block;
    }

    /** Reads through the deciphering stream in chunks of the given sizes (cycled) from `start`. */
    juce::MemoryBlock readDeciphered (const juce::MemoryBlock& enciphered, juce::int64 start, std::vector<int> chunks)
    {
        std::unique_ptr<juce::InputStream> source = std::make_unique<juce::MemoryInputStream> (enciphered, false);
        // The source is handed over as a reference to the unique_ptr, and
        // SourceStaysOwnedByTheCaller below shows the caller keeps it.
        XorDecryptionStream stream (source, getCipherKey());
        EXPECT_TRUE (stream.setPosition (start));

        juce::MemoryOutputStream out;

        // Chunk sizes cycle through `chunks`, so { 3, 1021, 7 } reads 3, 1021, 7, 3, 1021 bytes
        // and so on until the stream reports it is exhausted.
        for (size_t i = 0; ! stream.isExhausted(); ++i)
        {
            std::vector<char> buffer ((size_t) chunks[i % chunks.size()]);
            const auto got = stream.read (buffer.data(), (int) buffer.size());
            // Only `got` bytes are kept. A last request larger than what remains, such as 10 bytes
            // from 3499 of 3500, therefore adds a single byte.
            EXPECT_GT (got, 0);
            out.write (buffer.data(), (size_t) got);
        }

        return out.getMemoryBlock();
    }

    struct StreamCase
    {
        juce::int64 start;
        std::vector<int> chunks;
    };
}

//==============================================================================
TEST (XorDecryptionStream, RoundTripsFromAnyPositionInAnyChunks)
{
    const auto plain = plainBytes (3500);
    const auto enciphered = IrArchiveWriter::encipher (plain);
    // If encipher left the bytes unchanged, every round trip below would pass without testing any
    // deciphering.
    ASSERT_NE (enciphered, plain);

    const StreamCase cases[] = {
        { 0, { 1 } },             // byte by byte, as the engine reads
        { 0, { 4096 } },          // one read for everything
        { 1000, { 100 } },        // crosses the first key boundary inside a read
        { 1023, { 2 } },          // a read that straddles the boundary by one byte each side
        { 1024, { 1 } },          // starts exactly on a key boundary
        { 2047, { 3, 1021, 7 } }, // uneven chunks over the second boundary
        { 3499, { 10 } },         // a short last read
        { 3000, { 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("start " + std::to_string (c.start));
        const auto got = readDeciphered (enciphered, c.start, c.chunks);
        // The expected result is the plain tail from `start`: 2500 bytes for start 1000, one byte
        // for start 3499.
        const juce::MemoryBlock expected (static_cast<const char*> (plain.getData()) + c.start, plain.getSize() - (size_t) c.start);
        EXPECT_EQ (got, expected);
    }
}

TEST (XorDecryptionStream, SeekingBackDecipheresTheSameBytesAgain)
{
    const auto plain = plainBytes (2100);
    const auto enciphered = IrArchiveWriter::encipher (plain);

    std::unique_ptr<juce::InputStream> source = std::make_unique<juce::MemoryInputStream> (enciphered, false);
    XorDecryptionStream stream (source, getCipherKey());

    char first[64] {}, again[64] {};
    ASSERT_TRUE (stream.setPosition (1000));
    ASSERT_EQ (stream.read (first, 64), 64);
    // Reading 64 bytes from 1000 moves the position to 1064, which is counted in deciphered bytes.
    EXPECT_EQ (stream.getPosition(), 1064);
    ASSERT_TRUE (stream.setPosition (1000));
    ASSERT_EQ (stream.read (again, 64), 64);
    EXPECT_EQ (std::memcmp (first, again, 64), 0);
    EXPECT_EQ (std::memcmp (first, static_cast<const char*> (plain.getData()) + 1000, 64), 0);
    // The reported length equals the plain size, so enciphering added no bytes.
    EXPECT_EQ (stream.getTotalLength(), 2100);
}

TEST (XorDecryptionStream, SourceStaysOwnedByTheCaller)
{
    const auto enciphered = IrArchiveWriter::encipher (plainBytes (10));
    std::unique_ptr<juce::InputStream> source = std::make_unique<juce::MemoryInputStream> (enciphered, false);

    {
        XorDecryptionStream stream (source, getCipherKey());
        char buffer[4];
        EXPECT_EQ (stream.read (buffer, 4), 4);
        // A zero-length request returns 0 and must not fail the stream.
        EXPECT_EQ (stream.read (buffer, 0), 0);
    }

    // After the stream is destroyed, the pointer is still set and the source sits at 4, where the
    // stream's reads left it.
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getPosition(), 4);
}

//==============================================================================
TEST (CiphManager, EveryPositionHasExactlyOneWellFormedToken)
{
    CiphManager table;
    // There is one map entry per token pair, so no token was dropped.
    ASSERT_EQ (table.tokenToPosition.size(), (size_t) IrLibraryData::numTokenPairs);

    // A multiset, not a set, so a position named by two tokens shows up as a count of 2 in the
    // loops below. Those loops cover 3 × 13 × 3 = 117 positions.
    std::multiset<juce::String> positions;

    for (const auto& [token, position] : table.tokenToPosition)
    {
        EXPECT_EQ (token.length(), IrLibraryData::tokenLength) << token;
        EXPECT_TRUE (token.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789")) << token;
        positions.insert (position);
    }

    // Every position the controls can produce, each named by exactly one token.
    for (int z = -2; z <= 0; ++z)
        for (int x = -6; x <= 6; ++x)
            for (int w = 0; w <= 2; ++w)
                EXPECT_EQ (positions.count (positionId (z, x, w)), 1u) << positionId (z, x, w);
}

TEST (CiphManager, LookupsNeverInsert)
{
    CiphManager table;
    // The size is recorded so the end of the test can show that lookups of unknown tokens added no
    // map entries.
    const auto size = table.tokenToPosition.size();

    // These are unknown tokens: empty, an unlisted one, uppercase, one character short, and one
    // with a trailing space. Each must return an empty string.
    for (const auto* token : { "", "zzzzzzzzzzz", "573PXBNOAB6", "573pxbnoab", "573pxbnoab6 " })
        EXPECT_EQ (table.positionForToken (token), juce::String()) << token;

    // The first and last pairs map to the corner positions, which shows that tokenPairs and the
    // table agree at both ends.
    EXPECT_EQ (table.positionForToken (IrLibraryData::tokenPairs[0].token), "Z00_XC00_W00");
    EXPECT_EQ (table.positionForToken (IrLibraryData::tokenPairs[116].token), "Z02_XR06_W02");
    EXPECT_EQ (table.tokenToPosition.size(), size);
}

TEST (PositionId, TextsForTheControls)
{
    // Each case is z, x, w and the text. z is written by its magnitude, so −2 and 2 both give Z02.
    // x is written as L, C or R with two digits. The last two cases expect out-of-range values
    // such as z −3, w 3 or w −1 to come out as 00.
    const std::tuple<int, int, int, const char*> cases[] = {
        { -2, -6, 1, "Z02_XL06_W01" }, { 0, 0, 0, "Z00_XC00_W00" }, { -1, 4, 2, "Z01_XR04_W02" },
        { 0, -1, 0, "Z00_XL01_W00" },  { 0, 6, 0, "Z00_XR06_W00" },  { -1, 3, 2, "Z01_XR03_W02" },
        { 2, 0, 0, "Z02_XC00_W00" },   { -3, 0, 3, "Z00_XC00_W00" }, { 0, 0, -1, "Z00_XC00_W00" },
    };

    for (const auto& [z, x, w, expected] : cases)
        EXPECT_EQ (positionId (z, x, w), expected) << z << " " << x << " " << w;
}

//==============================================================================
TEST (CipherKey, OnlyTextsOf1024LowercaseLettersAndDigitsAreKeys)
{
    const std::string valid (1024, 'a');
    // Copies the all-'a' key with one character replaced, so each check differs from a valid key
    // at exactly one place.
    auto withAt = [&] (size_t index, char c) { auto s = valid; s[index] = c; return s; };

    EXPECT_TRUE (isValidCipherKey (valid.c_str()));
    EXPECT_TRUE (isValidCipherKey (IrLibraryData::defaultCipherKey));
    EXPECT_TRUE (isValidCipherKey (withAt (1023, '9').c_str()));

    EXPECT_FALSE (isValidCipherKey (nullptr));
    EXPECT_FALSE (isValidCipherKey (""));
    // 1023 and 1025 characters are refused, so the length must be exactly 1024.
    EXPECT_FALSE (isValidCipherKey (valid.substr (0, 1023).c_str()));
    EXPECT_FALSE (isValidCipherKey ((valid + "a").c_str()));

    // Uppercase, punctuation, whitespace and a non-ASCII byte are each refused when placed in the
    // middle.
    for (char bad : { 'A', 'Z', '-', ' ', '\n', '/', '\xc3' })
        EXPECT_FALSE (isValidCipherKey (withAt (512, bad).c_str())) << (int) bad;
}

TEST (CipherKey, DefaultKeyIsTheLibrarysKey)
{
    const auto& key = getCipherKey();
    // The key's length does not depend on where it came from.
    ASSERT_EQ (key.size(), (size_t) IrLibraryData::cipherKeyLength);

    // This test process runs without TARNWICK_IR_KEY, unless someone set it on purpose.
    if (std::getenv ("TARNWICK_IR_KEY") == nullptr)
    {
        EXPECT_EQ (std::string (key.data(), key.size()), std::string (IrLibraryData::defaultCipherKey));
    }
}

namespace
{
    /** Runs the probe in a fresh process with TARNWICK_IR_KEY set to the value (or unset for
        nullptr), and returns what it printed on both of its streams. */
    juce::String probeKey (const char* value)
    {
        // getenv's pointer may not survive a later setenv or unsetenv, so the old value is copied
        // before the variable changes.
        const auto* previous = std::getenv ("TARNWICK_IR_KEY");
        const std::string saved = previous != nullptr ? previous : "";

        if (value != nullptr) ::setenv ("TARNWICK_IR_KEY", value, 1);
        else                  ::unsetenv ("TARNWICK_IR_KEY");

        juce::ChildProcess probe;
        juce::String output;

        // The child inherits the environment just set. If it cannot start, the output stays empty
        // and every contains check in the caller fails.
        if (probe.start (TARNWICK_CIPHER_KEY_PROBE, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            output = probe.readAllProcessOutput();

        // Restores the variable so later tests and probes see the process's original environment.
        if (previous != nullptr) ::setenv ("TARNWICK_IR_KEY", saved.c_str(), 1);
        else                     ::unsetenv ("TARNWICK_IR_KEY");

        return output;
    }
}

TEST (CipherKey, SettingReplacesTheKeyOnlyWhenValid)
{
    const std::string other (1024, 'k');
    const juce::String builtIn (IrLibraryData::defaultCipherKey);

    // A valid key is printed as given, with no message mentioning the variable.
    const auto valid = probeKey (other.c_str());
    EXPECT_TRUE (valid.contains (other)) << valid;
    EXPECT_FALSE (valid.contains ("TARNWICK_IR_KEY"));

    // An empty value counts as set but invalid, unlike the unset case below. Both invalid values
    // fall back to the built-in key and print a message saying the variable was ignored.
    for (const auto* invalid : { "short", "" })
    {
        const auto refused = probeKey (invalid);
        EXPECT_TRUE (refused.contains (builtIn)) << refused;
        EXPECT_TRUE (refused.contains ("TARNWICK_IR_KEY ignored")) << refused;
    }

    // With the variable unset, the built-in key is used and no message is printed.
    const auto unset = probeKey (nullptr);
    EXPECT_TRUE (unset.contains (builtIn));
    EXPECT_FALSE (unset.contains ("TARNWICK_IR_KEY"));
}
