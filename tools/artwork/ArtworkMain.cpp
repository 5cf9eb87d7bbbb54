// The artwork generator: draws every picture of the embedded inventory with juce::Graphics and
// writes it at its exact size, and can lay all of them out on one contact sheet for review.
//
//     tarnwick_artwork --output <folder> [--contact-sheet <file.png>] [--editor-preview <file.png>]
//                      [--caption-font <file.ttf>]
//
// The output depends only on this code and the caption typeface: no randomness, no system fonts,
// no time stamps, so running it again writes the same bytes.

#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "EditorPreview.h"

#include "resources/EmbeddedResources.h"

#include <functional>
#include <iostream>
#include <vector>

namespace
{
    using EmbeddedResources::Picture;

    // Maps a picture to its painter by range tests on the enum's integer value, from the highest
    // range down: microphones, then cabinet fronts, then menu-button and toggle pairs, then a
    // table of single pictures. The first two tests have only a lower bound, so they rely on being
    // checked in this order.
    void paintPicture (juce::Graphics& g, Picture picture, juce::Rectangle<float> area)
    {
        using namespace ArtworkPainters;
        using namespace ArtworkStyle;
        const auto index = (int) picture;

        if (index >= (int) Picture::firstMicrophonePicture)
        {
            // Microphone pictures run slot by slot, each slot holding numMicrophones ×
            // numMicrophoneAngles pictures, microphone-major and then by angle. For example, with
            // 4 microphones and 3 angles (perSlot 12), n = 14 gives slot 2, microphone (14 % 12) /
            // 3 = 0 and angle 14 % 3 = 2.
            const auto n = index - (int) Picture::firstMicrophonePicture;
            const auto perSlot = EmbeddedResources::numMicrophones * EmbeddedResources::numMicrophoneAngles;
            paintMicrophone (g, area, (n % perSlot) / EmbeddedResources::numMicrophoneAngles, n < perSlot ? 1 : 2,
                             n % EmbeddedResources::numMicrophoneAngles);
            return;
        }

        if (index >= (int) Picture::firstCabinetFront)
        {
            // Cabinet fronts come in pairs per size group, even offsets slot 1 and odd ones slot
            // 2; n = 5 is size group 2, slot 2.
            const auto n = index - (int) Picture::firstCabinetFront;
            paintCabinetFront (g, area, n / 2, n % 2 == 0 ? 1 : 2);
            return;
        }

        if (index >= (int) Picture::powerButton && index <= (int) Picture::compareBButtonHighlighted)
        {
            // Each menu button has a plain picture followed by a highlighted one, so n = 3 is
            // button 1 highlighted.
            const auto n = index - (int) Picture::powerButton;
            paintMenuButton (g, area, n / 2, n % 2 == 1);
            return;
        }

        if (index >= (int) Picture::bypassToggleOff && index <= (int) Picture::listenToggleOn)
        {
            // Captions follow the enum order of the off/on toggle pairs, so n = 4 draws "MAGIC"
            // off and n = 5 draws it on.
            static const char* captions[] = { "BYPASS", "WOW FX", "MAGIC", "LINK", "EASY MODE", "LISTEN" };
            const auto n = index - (int) Picture::bypassToggleOff;
            paintToggle (g, area, captions[n / 2], n % 2 == 1);
            return;
        }

        // Pictures with a painter of their own. The lambdas bind the extra argument where several
        // pictures share one painter, and the static table is built only once.
        struct Single { Picture picture; std::function<void (juce::Graphics&, juce::Rectangle<float>)> paint; };
        static const Single singles[] =
        {
            { Picture::editorBackground,      paintEditorBackground },
            { Picture::headerPicture,         paintHeader },
            { Picture::infoPicture,           paintInfoPage },
            { Picture::knobPicture,           paintKnob },
            { Picture::micDegreeThumb,        paintRoundThumb },
            { Picture::phaseThumb,            paintRoundThumb },
            // The balance slider draws its cap at half size from 6 pixels above its 32-pixel widget,
            // so the picture's top 12 rows are never seen: the cap starts below them.
            { Picture::mixThumb,              [] (auto& gc, auto r) { paintFaderThumb (gc, r.withTrimmedTop (12.0f)); } },
            { Picture::verticalThumb,         paintFaderThumb },
            { Picture::meterLowSegment,       [] (auto& gc, auto r) { paintMeterSegment (gc, r, Colours::ledGreen); } },
            { Picture::meterMidSegment,       [] (auto& gc, auto r) { paintMeterSegment (gc, r, Colours::ticked); } },
            { Picture::meterTopSegment,       [] (auto& gc, auto r) { paintMeterSegment (gc, r, Colours::value); } },
            { Picture::exportClosed,          [] (auto& gc, auto r) { paintExportFace (gc, r, false); } },
            { Picture::exportOpen,            [] (auto& gc, auto r) { paintExportFace (gc, r, true); } },
            { Picture::badgeImage,            [] (auto& gc, auto r) { paintBadge (gc, r, false); } },
            { Picture::highlightedBadgeImage, [] (auto& gc, auto r) { paintBadge (gc, r, true); } },
            { Picture::aimPicture,            paintAimMarker },
            { Picture::joystickPicture,       paintJoystickKnob },
            { Picture::bypassOverlay,         paintBypassOverlay },
            { Picture::easyOverlay,           paintEasyOverlay },
            { Picture::easyModePanel,         paintEasyModePanel }
        };

        for (const auto& single : singles)
        {
            if (single.picture == picture)
            {
                single.paint (g, area);
                return;
            }
        }

        // Reached only for a picture that no range or table row covers; release builds then leave
        // the cleared image as it is.
        jassertfalse;
    }

    // Creates a cleared software image at the inventory's size, with alpha only where the
    // inventory asks for it, and hands its full bounds to the painter.
    juce::Image drawPicture (Picture picture)
    {
        const auto& info = EmbeddedResources::info (picture);
        juce::Image image (info.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, info.width, info.height, true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);

        // RGB images cannot be transparent, so opaque pictures start from black before their
        // painter draws.
        if (! info.hasAlpha)
            g.fillAll (juce::Colours::black);

        paintPicture (g, picture, image.getBounds().toFloat());
        return image;
    }

    // Picks the encoder by extension: .jpg at quality 0.95, anything else as PNG. The old file is
    // deleted first because FileOutputStream appends to an existing file.
    bool writePicture (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        if (file.hasFileExtension ("jpg"))
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.95f);
            return jpeg.writeImageToStream (image, out);
        }

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    /** Every picture scaled into a cell over a checkerboard (which shows the transparency), with its
        name and size below it.
    */
    juce::Image drawContactSheet (const std::vector<juce::Image>& pictures)
    {
        // Ten cells per row, each 300×270 pixels with a 34-pixel caption strip, and 60 pixels at
        // the top for the title. The row count is a ceiling division, so 95 pictures give 10 rows.
        constexpr int columns = 10, cellWidth = 300, cellHeight = 270, labelHeight = 34;
        const auto rows = ((int) pictures.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::RGB, columns * cellWidth, rows * cellHeight + 60, true, juce::SoftwareImageType());
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff101012));
        ArtworkStyle::drawCaption (g, "Tarnwick Quellin Edition: embedded pictures", { 20.0f, 10.0f, 1500.0f, 40.0f },
                                   juce::Colours::white, 32.0f, juce::Justification::centredLeft);

        for (size_t i = 0; i < pictures.size(); ++i)
        {
            const auto& info = EmbeddedResources::pictureInventory[i];
            // Cell i sits at column i % 10 and row i / 10 below the title; i = 23 lands at x 900,
            // y 600. reduced(6) leaves a gap between cells.
            const auto cell = juce::Rectangle<int> ((int) (i % columns) * cellWidth, 60 + (int) (i / columns) * cellHeight,
                                                    cellWidth, cellHeight).reduced (6);
            auto imageArea = cell.withTrimmedBottom (labelHeight);

            // A 12-pixel checkerboard aligned to the image area. getIntersection clips the squares
            // at the right and bottom edges to the area.
            for (int y = imageArea.getY(); y < imageArea.getBottom(); y += 12)
                for (int x = imageArea.getX(); x < imageArea.getRight(); x += 12)
                {
                    // The shade alternates with the sum of the square's column and row, so
                    // neighbouring squares always differ.
                    g.setColour (((x - imageArea.getX()) / 12 + (y - imageArea.getY()) / 12) % 2 == 0 ? juce::Colour (0xff5a5a5a)
                                                                                                      : juce::Colour (0xff7a7a7a));
                    g.fillRect (juce::Rectangle<int> (x, y, 12, 12).getIntersection (imageArea));
                }

            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // Centred placement scales the picture to fit the area while keeping its aspect ratio.
            g.drawImage (pictures[i], imageArea.toFloat(), juce::RectanglePlacement::centred);

            // Opaque pictures are marked in the caption, since the checkerboard cannot show
            // through them.
            const auto text = juce::String (info.name) + "  " + juce::String (info.width) + "x" + juce::String (info.height)
                            + (info.hasAlpha ? "" : " opaque");
            ArtworkStyle::drawCaption (g, text, cell.withTop (cell.getBottom() - labelHeight + 4).toFloat(),
                                       juce::Colour (0xffd0d0d0), 17.0f, juce::Justification::centredLeft, 0.0f);
        }

        return sheet;
    }
}

// Declared ahead so that main can call it and then run the shutdown cleanup after it returns.
static int runGenerator (int argc, char** argv);

int main (int argc, char** argv)
{
    // All the work happens in runGenerator, so the cleanup below runs on every return path,
    // failures included.
    const auto result = runGenerator (argc, argv);

    // The typeface and JUCE's font singletons would otherwise be reported as leaks at exit.
    ArtworkStyle::releaseCaptionTypeface();
    juce::Typeface::clearTypefaceCache();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}

// Parses the options, loads the caption typeface, then draws and writes every picture in enum
// order, followed by the optional contact sheet and the three optional editor previews. Returns 2
// for a missing or uncreatable output folder, 1 for any load or write failure, and 0 on success.
static int runGenerator (int argc, char** argv)
{
    // Options are "--name value" or "--name=value"; paths are taken as given or from the working folder.
    auto option = [argc, argv] (const juce::String& name) -> juce::File
    {
        // The first usable match wins. A name given last with no value falls through to the "="
        // form, and then to an empty File.
        for (int i = 1; i < argc; ++i)
        {
            const juce::String arg (argv[i]);

            // getChildFile resolves relative paths against the working folder and keeps absolute
            // ones as given.
            if (arg == name && i + 1 < argc)
                return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[i + 1]));

            if (arg.startsWith (name + "="))
                return juce::File::getCurrentWorkingDirectory().getChildFile (arg.fromFirstOccurrenceOf ("=", false, false));
        }

        return {};
    };

    const auto outputFolder = option ("--output");

    // An empty File means the option was missing; createDirectory also succeeds when the folder
    // already exists.
    if (outputFolder == juce::File() || ! outputFolder.createDirectory())
    {
        std::cerr << "usage: tarnwick_artwork --output <folder> [--contact-sheet <file.png>]"
                     " [--editor-preview <file.png>] [--caption-font <file.ttf>]\n";
        return 2;
    }

    const auto contactSheet = option ("--contact-sheet");
    // The option is looked up twice; without it, a fixed font path is used.
    const auto fontFile = option ("--caption-font") != juce::File() ? option ("--caption-font")
                                                                    : juce::File ("/usr/share/fonts/truetype/opendin/OSP-DIN.ttf");

    // captionFont asserts that a typeface is loaded, and every caption depends on it, so the
    // generator stops here if it cannot be loaded.
    if (! ArtworkStyle::loadCaptionTypeface (fontFile))
    {
        std::cerr << "Cannot load the caption typeface " << fontFile.getFullPathName() << " (install fonts-opendin)\n";
        return 1;
    }

    std::vector<juce::Image> pictures;

    // Drawing follows enum order, which drawContactSheet relies on when it reads pictureInventory
    // by the same index.
    for (int i = 0; i < EmbeddedResources::numPictures; ++i)
    {
        const auto picture = (Picture) i;
        pictures.push_back (drawPicture (picture));

        const auto file = outputFolder.getChildFile (EmbeddedResources::info (picture).fileName);

        if (! writePicture (pictures.back(), file))
        {
            std::cerr << "Cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        // The review sheets show what will be embedded: the written file, decoded again.
        pictures.back() = juce::ImageFileFormat::loadFrom (file);
    }

    // The contact sheet is optional, and a failure to write it returns before the previews are
    // drawn.
    if (contactSheet != juce::File() && ! writePicture (drawContactSheet (pictures), contactSheet))
    {
        std::cerr << "Cannot write " << contactSheet.getFullPathName() << "\n";
        return 1;
    }

    const auto preview = option ("--editor-preview");

    if (preview != juce::File())
    {
        const juce::File segmentFont ("/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf");
        // The extra previews are named after the given file, so preview.png also yields
        // preview-modes.png and preview-actual-size.png beside it.
        const auto modes = preview.getSiblingFile (preview.getFileNameWithoutExtension() + "-modes.png");
        const auto actualSize = preview.getSiblingFile (preview.getFileNameWithoutExtension() + "-actual-size.png");

        // The three calls differ only in the mode flag and the scale argument. The || chain stops
        // at the first failure, and the message names the main preview file whichever write
        // failed.
        if (! writePicture (EditorPreview::draw (pictures, segmentFont, false), preview)
            || ! writePicture (EditorPreview::draw (pictures, segmentFont, true), modes)
            || ! writePicture (EditorPreview::draw (pictures, segmentFont, false, 1.0f), actualSize))
        {
            std::cerr << "Cannot write " << preview.getFullPathName() << "\n";
            return 1;
        }
    }

    std::cout << "Wrote " << pictures.size() << " pictures to " << outputFolder.getFullPathName() << "\n";
    return 0;
}
