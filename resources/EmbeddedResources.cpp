/*
 * Turns inventory rows into embedded bytes. get checks the enum value's range, then lookUp derives
 * the binary-data identifier from the row's file name and asks the generated table for it.
 * findByKey searches the picture rows by key alone.
 */
#include "resources/EmbeddedResources.h"

#include "EmbeddedResourceData.h"

#include <cstring>
#include <iterator>
#include <string>

namespace EmbeddedResources
{
    namespace
    {
        // The binary-data identifier of a file is its name with the dot turned into an underscore.
        Resource lookUp (const char* fileName) noexcept
        {
            // For example, "cabinet112_S1.png" becomes "cabinet112_S1_png"; every dot is replaced,
            // not only the last one.
            std::string identifier (fileName);

            for (auto& c : identifier)
                if (c == '.')
                    c = '_';

            int size = 0;

            if (auto* data = EmbeddedResourceData::getNamedResource (identifier.c_str(), size))
                return { data, size };

            return {};
        }
    }

    Resource get (Picture picture) noexcept
    {
        const auto index = (int) picture;

        if (index < 0 || index >= numPictures)
            return {};

        return lookUp (pictureInventory[index].fileName);
    }

    Resource get (Font font) noexcept
    {
        const auto index = (int) font;

        if (index < 0 || index >= (int) std::size (fontInventory))
            return {};

        return lookUp (fontInventory[index].fileName);
    }

    const PictureInfo* findByKey (const char* key) noexcept
    {
        // An empty key is refused first, because every fixed-role picture has key "" and the first
        // of them would otherwise match.
        if (key == nullptr || *key == 0)
            return nullptr;

        for (const auto& entry : pictureInventory)
            if (std::strcmp (entry.key, key) == 0)
                return &entry;

        return nullptr;
    }
}
