// Writes a cabinet's own archive in which every position of every microphone holds one chained Ogg
// Vorbis file: a 64-sample stereo stream followed by a mono one. The VST3 host test runs it as a
// child process, since the test host loads the plug-in bundle and links none of the library.
//     tarnwick_write_chained_ogg_archive <impulse-response folder> <cabinet as the plug-in names it>
// An archive already there is replaced only once the new one is complete.
#include "archive/IrArchiveWriter.h"
#include "common/HostileEntries.h"
#include "library/CabinetTables.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: tarnwick_write_chained_ogg_archive <impulse-response folder> <cabinet name>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto cabinet = getCabinetIndexFromDisplayName (argv[2]);

    if (cabinet < 0)
    {
        std::cerr << "no cabinet is named " << argv[2] << "\n";
        return 2;
    }

    juce::AudioBuffer<float> tone (1, 64);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, (float) (0.5 * std::exp (-i / 16.0) * std::sin (0.3 * i)));

    const auto entry = HostileEntries::chainedOggOf (HostileEntries::stereo (tone), tone);

    IrArchiveWriter::Cabinet cab;
    cab.folderName = getCabinetFileName (cabinet);

    for (int m = 0; m < CabinetTables::numMicrophones; ++m)
    {
        IrArchiveWriter::Microphone mic;
        mic.name = CabinetTables::microphoneName (m);
        mic.rawEntry = [entry] (const juce::String&) { return std::optional<juce::MemoryBlock> (entry); };
        cab.microphones.push_back (mic);
    }

    const auto archive = folder.getChildFile (cab.folderName + ".cab");
    juce::TemporaryFile written (archive);

    if (! folder.createDirectory() || ! IrArchiveWriter::writeOwnArchive (written.getFile(), cab, {})
        || ! written.overwriteTargetFileWithTemporary())
    {
        std::cerr << "could not write " << archive.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << archive.getFullPathName() << " (entries of " << entry.getSize() << " bytes)\n";
    return 0;
}
