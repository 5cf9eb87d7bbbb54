#pragma once

#include <juce_core/juce_core.h>

/** The system's three special folders, each redirectable by an environment variable so that tests
    and unusual installations never touch the real user folders.

    | folder                  | variable                  | default on Linux                       |
    |-------------------------|---------------------------|----------------------------------------|
    | common application data | TARNWICK_COMMON_DATA_DIR  | $XDG_DATA_HOME, else ~/.local/share    |
    | user application data   | TARNWICK_USER_DATA_DIR    | JUCE's userApplicationDataDirectory    |
    | documents               | TARNWICK_DOCUMENTS_DIR    | JUCE's userDocumentsDirectory          |

    JUCE's common application-data folder on Linux is /opt, which an ordinary user cannot write, so
    the shared data (impulse responses, factory presets, the preset index) lives in the user's data
    home instead. An empty or relative variable is ignored. Any thread.
*/
namespace SpecialFolders
{
    juce::File commonApplicationData();
    juce::File userApplicationData();
    juce::File documents();
}
