/*
 * Holds the shipped presets as data: each entry names its artist folder (empty for a factory
 * preset), its file name and the parameter values that differ from a fresh processor's defaults.
 * The list has six factory presets, the default first, followed by three artist presets spread
 * over two artist folders. The installer writes each entry as one preset file, and it skips a
 * whole group when that group's folder already holds presets.
 */
#include "PresetDefinitions.h"

// Cabinet and microphone values are indices into the processor's cabinet and microphone lists.
const std::vector<PresetDefinition>& getPresetDefinitions()
{
    // This is a function-local static, so the list is built on the first call, and C++ runs that
    // initialisation only once even when several threads call at the same time. Each value is a
    // plain number in the parameter's own range, such as 18 for cabinets1 or -1 for micAimX1. The
    // installer converts each value to the normalised 0..1 range before setting it and applies the
    // pairs in the listed order, so a repeated ID would end up with its last value.
    static const std::vector<PresetDefinition> definitions
    {
        // The default: one balanced 4x12 with a close dynamic microphone, a second open-back 2x12
        // blended in behind it for air.
        { {}, "Vantreli",
          { { "bass", 55 }, { "mid", 52 }, { "treble", 48 }, { "freq", 50 }, { "gain", 0 },
            { "mix", 40 }, { "volume", 50 },
            { "cabinets1", 18 }, { "microphones1", 0 }, { "micAimX1", -1 }, { "micDegree1", 0 },
            { "volume1", 60 }, { "lowcut1", 8 }, { "highcut1", 92 },
            { "cabinets2", 8 }, { "microphones2", 8 }, { "micAimX2", 2 }, { "micAimZ2", -1 },
            { "volume2", 45 }, { "lowcut2", 15 }, { "highcut2", 85 } } },

        { {}, "Glass Clean",
          { { "bass", 45 }, { "mid", 40 }, { "treble", 62 }, { "freq", 60 },
            { "mix", 30 },
            { "cabinets1", 3 }, { "microphones1", 2 }, { "micAimX1", 0 },
            { "volume1", 55 }, { "highcut1", 100 },
            { "cabinets2", 14 }, { "microphones2", 5 }, { "micAimX2", 3 }, { "micDegree2", 1 },
            { "volume2", 40 }, { "pan2", 10 } } },

        { {}, "Warm Crunch",
          { { "bass", 58 }, { "mid", 60 }, { "treble", 44 }, { "freq", 42 }, { "gain", 20 },
            { "mix", 50 },
            { "cabinets1", 21 }, { "microphones1", 0 }, { "micAimX1", -2 },
            { "volume1", 55 }, { "lowcut1", 10 }, { "highcut1", 80 },
            { "cabinets2", 22 }, { "microphones2", 8 }, { "micAimX2", 1 }, { "micAimZ2", -2 },
            { "volume2", 50 }, { "lowcut2", 10 }, { "highcut2", 80 }, { "linkcut2", 1 } } },

        { {}, "Tight Rhythm 2",
          { { "bass", 48 }, { "mid", 56 }, { "treble", 55 }, { "freq", 55 }, { "gain", 10 },
            { "mix", 35 },
            { "cabinets1", 10 }, { "microphones1", 0 }, { "micAimX1", 0 },
            { "volume1", 60 }, { "pan1", -25 }, { "lowcut1", 25 }, { "highcut1", 88 },
            { "cabinets2", 16 }, { "microphones2", 0 }, { "micAimX2", 0 },
            { "volume2", 60 }, { "pan2", 25 }, { "lowcut2", 25 }, { "highcut2", 88 } } },

        { {}, "Tight Rhythm 10",
          { { "bass", 44 }, { "mid", 60 }, { "treble", 58 }, { "freq", 58 }, { "gain", 15 },
            { "mix", 50 },
            { "cabinets1", 17 }, { "microphones1", 0 }, { "micAimX1", 1 },
            { "volume1", 60 }, { "lowcut1", 30 }, { "highcut1", 85 },
            { "cabinets2", 24 }, { "microphones2", 8 }, { "micAimX2", -1 }, { "micDegree2", 2 },
            { "volume2", 55 }, { "lowcut2", 30 }, { "highcut2", 85 }, { "phase2", 1 } } },

        { {}, "Dark Room",
          { { "bass", 62 }, { "mid", 46 }, { "treble", 35 }, { "freq", 30 },
            { "mix", 60 },
            { "cabinets1", 6 }, { "microphones1", 8 }, { "micAimX1", 4 }, { "micAimZ1", -2 },
            { "volume1", 50 }, { "highcut1", 70 },
            { "cabinets2", 29 }, { "microphones2", 8 }, { "micAimX2", 5 }, { "micAimZ2", -2 },
            { "volume2", 50 }, { "highcut2", 65 } } },

        { "Mara Oskin", "Velvet Drive",
          { { "bass", 52 }, { "mid", 64 }, { "treble", 50 }, { "freq", 48 }, { "gain", 12 },
            { "mix", 45 },
            { "cabinets1", 31 }, { "microphones1", 0 }, { "micAimX1", -1 },
            { "volume1", 58 }, { "lowcut1", 12 }, { "highcut1", 90 },
            { "cabinets2", 27 }, { "microphones2", 5 }, { "micAimX2", 2 },
            { "volume2", 48 }, { "lowcut2", 12 } } },

        { "Mara Oskin", "Slow Burn",
          { { "bass", 57 }, { "mid", 50 }, { "treble", 42 }, { "freq", 40 },
            { "mix", 55 }, { "wowfx", 1 },
            { "cabinets1", 1 }, { "microphones1", 2 }, { "micAimX1", 3 },
            { "volume1", 52 }, { "highcut1", 78 },
            { "cabinets2", 12 }, { "microphones2", 8 }, { "micAimX2", 0 }, { "micAimZ2", -1 },
            { "volume2", 52 }, { "highcut2", 78 } } },

        { "Teo Varga", "Iron Chug",
          { { "bass", 50 }, { "mid", 58 }, { "treble", 60 }, { "freq", 62 }, { "gain", 25 },
            { "mix", 40 }, { "magic", 1 },
            { "cabinets1", 16 }, { "microphones1", 0 }, { "micAimX1", 0 }, { "micDegree1", 1 },
            { "volume1", 62 }, { "lowcut1", 35 }, { "highcut1", 86 },
            { "cabinets2", 33 }, { "microphones2", 0 }, { "micAimX2", 1 },
            { "volume2", 55 }, { "lowcut2", 35 }, { "highcut2", 86 } } },
    };

    // Returns a reference to the static, which stays valid for the rest of the program, so callers
    // can iterate it without copying. Any parameter an entry leaves out keeps the default of the
    // processor, which the installer resets before each preset.
    return definitions;
}
