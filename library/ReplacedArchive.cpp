#include "library/ReplacedArchive.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
    /** The files that passed, newest last. Shared by every instance in the process, since loads
        may go on after the processor that started them has gone; a few dozen at most, for the
        archives replaced since the instances were made. */
    class PassedFiles
    {
    public:
        static PassedFiles& get()
        {
            // Never destroyed: a detached load may still ask while the process exits.
            static auto* const passed = new PassedFiles();
            return *passed;
        }

        bool contains (const juce::String& path, const CataloguedCabinet& catalogued, const SafeFile::Identity& identity)
        {
            const std::lock_guard<std::mutex> lock (mutex);

            for (const auto& file : files)
                if (file.catalogued == catalogued && file.path == path)
                    return file.identity == identity;

            return false;
        }

        void remember (const juce::String& path, const CataloguedCabinet& catalogued, const SafeFile::Identity& identity)
        {
            const std::lock_guard<std::mutex> lock (mutex);

            files.erase (std::remove_if (files.begin(), files.end(),
                                         [&] (const auto& file) { return file.catalogued == catalogued && file.path == path; }),
                         files.end());

            if (files.size() >= maximumFiles)
                files.erase (files.begin());

            files.push_back ({ path, catalogued, identity });
        }

    private:
        struct Passed
        {
            juce::String path;
            CataloguedCabinet catalogued;
            SafeFile::Identity identity;
        };

        static constexpr size_t maximumFiles = 64;

        std::mutex mutex;
        std::vector<Passed> files;
    };

    std::optional<ScannedCabinet> walkAsTheScan (const CabinetArchiveFile::Opened& opened, const CataloguedCabinet& catalogued)
    {
        return catalogued.usesDefaultArchive ? walkFallbackArchive (opened, catalogued.index)
                                             : walkOwnArchive (opened);
    }
}

bool ReplacedArchive::holds (const juce::File& archive, const CabinetArchiveFile::Opened& opened, const CataloguedCabinet& catalogued)
{
    if (! opened)
        return false;

    const auto path = archive.getFullPathName();
    const auto identity = opened.stream->getIdentity();
    auto& passed = PassedFiles::get();

    if (passed.contains (path, catalogued, identity))
        return true;

    const auto walked = walkAsTheScan (opened, catalogued);
    opened.stream->setPosition (0);

    if (! walked || CataloguedCabinet::of (*walked) != catalogued)
        return false;

    passed.remember (path, catalogued, identity);
    return true;
}
