#pragma once

#include <vector>

/** The key that deciphers the entries of the impulse-response archives.

    The cipher only obscures the library's file format; it protects nothing, since the key ships
    with every copy of the program.

    The key is a setting: TARNWICK_IR_KEY, when it holds exactly 1024 lowercase letters and digits,
    replaces the built-in default. Any other value is refused with a message on the standard error
    stream and the default is kept. Read once, on first use; any thread.
*/
const std::vector<char>& getCipherKey();

/** True when the text is a usable key: 1024 characters, each a lowercase letter or a digit. */
bool isValidCipherKey (const char* text);
