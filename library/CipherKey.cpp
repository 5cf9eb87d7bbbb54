/*
 * Validates a cipher-key text and supplies the process-wide key, which is chosen once from the
 * environment setting or the built-in default.
 */
#include "library/CipherKey.h"
#include "library/IrLibraryData.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

bool isValidCipherKey (const char* text)
{
    if (text == nullptr || std::strlen (text) != (size_t) IrLibraryData::cipherKeyLength)
        return false;

    for (auto* c = text; *c != 0; ++c)
        if (! ((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')))
            return false;

    return true;
}

const std::vector<char>& getCipherKey()
{
    // A function-local static, so the lambda runs once even under concurrent first calls, and
    // every call returns the same vector.
    static const std::vector<char> key = []
    {
        const char* text = IrLibraryData::defaultCipherKey;

        if (auto* setting = std::getenv ("TARNWICK_IR_KEY"))
        {
            if (isValidCipherKey (setting))
                text = setting;
            else
                std::cerr << "TARNWICK_IR_KEY ignored: it must be exactly 1024 lowercase letters and digits; "
                             "using the built-in key.\n";
        }

        // Copies exactly cipherKeyLength characters, with no terminator.
        return std::vector<char> (text, text + IrLibraryData::cipherKeyLength);
    }();

    return key;
}
