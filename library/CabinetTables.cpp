/*
 * Holds the fixed cabinet and microphone tables and maps between indices and names. The index
 * accessors clamp out-of-range input, while the file-name accessor returns a sentinel instead. The
 * three reverse lookups scan linearly for an exact, case-sensitive match and return -1 when
 * nothing matches.
 */
#include "library/CabinetTables.h"

namespace
{
    // The order is fixed by the choice indices saved in hosts' projects and preset files.
    constexpr CabinetTables::Cabinet cabinets[CabinetTables::numCabinets] = {
        { "1x12 Bgnr Cube V30",                  "112_BGNR-CUBE-V30" },
        { "1x12 Mesab OpenB BlckShdw",           "112_MESAB-OPENB-BLCKSHDW" },
        { "1x12 Morgen OpenB G12H75",            "112_MORGEN-OPENB-G12H75" },
        { "2x10 Fendor Vibro P10R",              "210_FENDOR-VIBRO-P10R" },
        { "2x12 Bgnr BigSize V30",               "212_BGNR-BIGSIZE-V30" },
        { "2x12 Custom Cb G1265H",               "212_CUSTOM-CB-G1265H" },
        { "2x12 Damboltone Ovalback BT80",       "212_DAMBOLTONE-OVALBACK-BT80" },
        { "2x12 Damboltone Ovalback Elegante",   "212_DAMBOLTONE-OVALBACK-ELEGANTE" },
        { "2x12 DividerBy16 OpenB Blue Alnico",  "212_DIVIDERBY16-OPENB-BLUE-ALNICO" },
        { "2x12 DividerBy16 OpenB G12H70th",     "212_DIVIDERBY16-OPENB-G12H70th" },
        { "2x12 Mesab Recto V30",                "212_MESAB-RECTO-V30" },
        { "2x12 Sure Deep Kts60",                "212_SURE-DEEP-KTS60" },
        { "2x12 Sure Deep Kts70",                "212_SURE-DEEP-KTS70" },
        { "2x12 Vectory Cb V30",                 "212_VECTORY-CB-V30" },
        { "2x12 Vix Bc30 Blue Alnico M",         "212_VIX-BC30-BLUE-ALNICO-M" },
        { "2x12 Vix Bc30 Blue Alnico V",         "212_VIX-BC30-BLUE-ALNICO-V" },
        { "4x12 3vh 5150III Ivr G12Evh",         "412_3VH-5150III-IVR-G12EVH" },
        { "4x12 Bgnr SL V30",                    "412_BGNR-SL-V30" },
        { "4x12 Blackstart Artisan V30",         "412_BLACKSTART-ARTISAN-V30" },
        { "4x12 Engol RG G12H",                  "412_ENGOL-RG-G12H" },
        { "4x12 Mesab Recto V30",                "412_MESAB-RECTO-V30" },
        { "4x12 Mrshll77 G12M Bb",               "412_MRSHLL77-G12M-BB" },
        { "4x12 Mrshll77 G12M Hrtg",             "412_MRSHLL77-G12M-HRTG" },
        { "4x12 Orng Ppc G12M",                  "412_ORNG-PPC-G12M" },
        { "4x12 Rivero L412T V30",               "412_RIVERO-L412T-V30" },
        { "4x12 Uem Sf Fane",                    "412_UEM-SF-FANE" },
        { "1x12 Mesab OpenB G12M Creamback",     "112_MESAB-OPENB-G12MCREAM" },
        { "2x12 Vectory Cb G12M Creamback",      "212_VECTORY-CB-G12MCREAM" },
        { "2x12 Vectory Cb V30V",                "212_VECTORY-CB-V30V" },
        { "4x12 Mrshll 1960 AHW G12H",           "412_MRSHLL-1960AHW-G12H" },
        { "2x12 Soldino G12M HRTG",              "212_SOLDINO-G12M-HRTG" },
        { "2x12 Soldino V30",                    "212_SOLDINO-V30" },
        { "2x12 Soldino V30V",                   "212_SOLDINO-V30V" },
        { "4x12 Engol Pro V30",                  "412_ENGOL-PRO-V30" },
        { "2x12 Mrz Best Jenbird",               "212_MRZ-BEST-JENBIRD" },
    };

    // The position of each name is its microphone choice index, so reordering would change which
    // microphone a saved index names.
    constexpr const char* microphones[CabinetTables::numMicrophones] = {
        "57", "87", "122", "160", "184", "421M", "421V", "441", "545D", "906", "FH", "VR2"
    };

    // Returns the index of the first cabinet the predicate accepts, so with two equal names the
    // lower index wins; -1 when none does.
    template <typename Predicate>
    int findCabinet (Predicate&& matches)
    {
        for (int i = 0; i < CabinetTables::numCabinets; ++i)
            if (matches (cabinets[i]))
                return i;

        return -1;
    }
}

const CabinetTables::Cabinet& CabinetTables::cabinet (int index)
{
    jassert (juce::isPositiveAndBelow (index, numCabinets));
    // Debug builds stop on an index outside 0..34; release builds clamp it, so -1 gives the first
    // cabinet and 40 the last, never reading outside the table.
    return cabinets[juce::jlimit (0, numCabinets - 1, index)];
}

const char* CabinetTables::microphoneName (int index)
{
    jassert (juce::isPositiveAndBelow (index, numMicrophones));
    // Same contract as cabinet(): asserted in debug and clamped in release, so 12 gives "VR2".
    return microphones[juce::jlimit (0, numMicrophones - 1, index)];
}

juce::String getCabinetFileName (int cabinetIndex)
{
    // Unlike cabinet(), this does not clamp: it yields a name that no table entry carries, so
    // looking that name up again gives -1.
    if (! juce::isPositiveAndBelow (cabinetIndex, CabinetTables::numCabinets))
        return "THIS-CAB-SHOULD-NOT-EXIST";

    return cabinets[cabinetIndex].archiveBaseName;
}

int getCabinetIndexFromFileName (const juce::String& archiveBaseName)
{
    // Compares juce::String with each name exactly, so "212_SOLDINO-V30" gives 31 and never 32,
    // whose name only extends it, while "212_soldino-v30" gives -1.
    return findCabinet ([&] (const CabinetTables::Cabinet& c) { return archiveBaseName == c.archiveBaseName; });
}

int getCabinetIndexFromDisplayName (const juce::String& displayName)
{
    return findCabinet ([&] (const CabinetTables::Cabinet& c) { return displayName == c.displayName; });
}

int getMicrophoneIndex (const juce::String& microphoneName)
{
    // Works like findCabinet without a predicate: the first match wins, and an unknown or
    // differently cased name gives -1.
    for (int i = 0; i < CabinetTables::numMicrophones; ++i)
        if (microphoneName == microphones[i])
            return i;

    return -1;
}
