/*
 * Describes every embedded picture and typeface in constant tables and maps indices onto them. The
 * Picture enum fixes the position of each row in pictureInventory, so the enum and the table must
 * change together. cabinetFront, microphonePicture, togglePicture, menuButtonPicture and
 * meterSegment compute positions by fixed strides over rows laid out in pairs and blocks. get and
 * findByKey, defined in EmbeddedResources.cpp, turn a row or typeface into bytes by its file name
 * or find a row by key. The microphone-name and cabinet-size tables fix the order that those
 * strides count in.
 */
#pragma once

#include <cstddef>

//==============================================================================
/** Every picture and typeface compiled into the system, with the size and transparency each must
    have. The bytes themselves come from the binary-data target that the build makes from the files
    in resources/images and the installed typefaces (JUCE's BinaryData style: each file becomes the
    array EmbeddedResourceData::<name>_<extension> with its length <name>_<extension>Size); this
    header only describes them, so that the artwork generator, the tests and the widgets share one
    inventory.

    Everything here is constant data or a pure lookup and may be used from any thread.
*/
namespace EmbeddedResources
{
    /** One embedded file: its bytes and their count, ready for juce::ImageCache::getFromMemory or
        juce::Typeface::createSystemTypefaceFor. Both are null/0 for a file the build lacks.
    */
    struct Resource
    {
        // Null, with size 0, both when get is given an out-of-range value and when the binary data
        // has no file under the derived identifier.
        const void* data = nullptr;
        int size = 0;
    };

    /** One picture of the inventory. */
    struct PictureInfo
    {
        const char* name;       // the binary-data identifier stem
        const char* fileName;   // the file under resources/images
        const char* key;        // the lookup key of cabinet and microphone pictures, else ""
        // The pixel size the file must have, not the size drawn; the background and header rows
        // say they are shown at half this size.
        int width;
        int height;
        // Must the file carry an alpha channel: false only for editorBackground, headerPicture and
        // easyOverlay.
        bool hasAlpha;
        // A plain description of where the picture is used; neither this header nor
        // EmbeddedResources.cpp reads it.
        const char* role;
    };

    //==============================================================================
    /** The pictures with a fixed role, in inventory order; the cabinet fronts and the microphone
        pictures follow them (see cabinetFront and microphonePicture).
    */
    enum class Picture : int
    {
        // Value 0. The rows of pictureInventory follow this enum one to one, so inserting a value
        // means inserting a row at the same place.
        editorBackground,
        // Value 1, as wide as the background but only 95 pixels high.
        headerPicture,
        // Value 2, the first of 13 normal/highlighted pairs. menuButtonPicture puts button n at 2
        // + 2n, with the highlighted picture one above; the normal picture always has the even
        // value.
        powerButton,
        powerButtonHighlighted,
        // Button 1, values 4 and 5.
        homePageButton,
        homePageButtonHighlighted,
        // Button 2, values 6 and 7.
        infoButton,
        infoButtonHighlighted,
        // Button 3, values 8 and 9.
        manualsButton,
        manualsButtonHighlighted,
        // Button 4, values 10 and 11. Widths differ from pair to pair, but both pictures of a pair
        // share one size.
        loadPresetButton,
        loadPresetButtonHighlighted,
        // Button 5, values 12 and 13.
        presetMenuButton,
        presetMenuButtonHighlighted,
        // Button 6, values 14 and 15.
        previousPresetButton,
        previousPresetButtonHighlighted,
        // Button 7, values 16 and 17.
        nextPresetButton,
        nextPresetButtonHighlighted,
        // Button 8, values 18 and 19.
        savePresetButton,
        savePresetButtonHighlighted,
        // Button 9, values 20 and 21.
        deletePresetButton,
        deletePresetButtonHighlighted,
        // Button 10, values 22 and 23. The three compare pairs are 33 pixels high, the other
        // buttons 41, and power 22.
        compareAButton,
        compareAButtonHighlighted,
        // Button 11, values 24 and 25.
        compareCopyButton,
        compareCopyButtonHighlighted,
        // Button 12, values 26 and 27; 27 is the highest value menuButtonPicture gives for the 13
        // buttons.
        compareBButton,
        compareBButtonHighlighted,
        // Value 28, the first single picture after the button pairs.
        infoPicture,
        // Value 29. This and the four thumbs at 30 to 33 are single pictures, reached only through
        // their own enumerator.
        knobPicture,
        micDegreeThumb,
        mixThumb,
        phaseThumb,
        verticalThumb,
        // Value 34, the first of six off/on pairs that togglePicture indexes. Switch type t in
        // 1..5 sits at 34 + 2(t - 1) and listen at 44; off is always the even value.
        bypassToggleOff,
        bypassToggleOn,
        // Type 2, values 36 and 37.
        wowfxToggleOff,
        wowfxToggleOn,
        // Type 3, values 38 and 39.
        magicToggleOff,
        magicToggleOn,
        // Type 4, values 40 and 41.
        linkcutToggleOff,
        linkcutToggleOn,
        // Type 5, values 42 and 43.
        swapToggleOff,
        swapToggleOn,
        // Values 44 and 45, used for any type outside 1..5.
        listenToggleOff,
        listenToggleOn,
        // Value 46. meterSegment returns only this picture or the next two, 47 and 48.
        meterLowSegment,
        meterMidSegment,
        meterTopSegment,
        // Values 49 and 50, the two states of the export selector, both 226 by 128.
        exportClosed,
        exportOpen,
        // Values 51 and 52: the not-installed badge in its plain and highlighted forms.
        badgeImage,
        highlightedBadgeImage,
        // Value 53.
        aimPicture,
        joystickPicture,
        // Value 55.
        bypassOverlay,
        // Value 56, one of the three pictures without alpha.
        easyOverlay,
        // Value 57, the last fixed-role picture.
        easyModePanel,
        // Value 58. Eight cabinet fronts follow: the four size groups in cabinetSizeGroups order,
        // each as a slot 1 then a slot 2 picture.
        firstCabinetFront,
        // Value 66 = 58 + 4 groups x 2 slots. Then come 72 microphone pictures: all twelve
        // microphones for slot 1, then all twelve for slot 2, with each microphone's three angles
        // in a row.
        firstMicrophonePicture = firstCabinetFront + 8,
        // Value 138 = 66 + 12 microphones x 3 angles x 2 slots. It is a count, not a picture.
        numPictures = firstMicrophonePicture + 72
    };

    // Sizes pictureInventory, so a row beyond 138 does not compile; get refuses any value at or
    // above it.
    inline constexpr int numPictures = (int) Picture::numPictures;

    /** The whole inventory, indexed by Picture. */
    inline constexpr PictureInfo pictureInventory[numPictures] =
    {
        { "editorBackground", "editorBackground.jpg", "", 2326, 989, false, "editor background behind every control, shown at half size" },
        { "headerPicture", "headerPicture.png", "", 2326, 95, false, "menu bar background, shown at half size" },
        { "powerButton", "powerButton.png", "", 22, 22, true, "menu bar button: power switch, normal" },
        { "powerButtonHighlighted", "powerButtonHighlighted.png", "", 22, 22, true, "menu bar button: power switch, highlighted" },
        { "homePageButton", "homePageButton.png", "", 41, 41, true, "menu bar button: maker's home page, normal" },
        { "homePageButtonHighlighted", "homePageButtonHighlighted.png", "", 41, 41, true, "menu bar button: maker's home page, highlighted" },
        { "infoButton", "infoButton.png", "", 16, 41, true, "menu bar button: information window, normal" },
        { "infoButtonHighlighted", "infoButtonHighlighted.png", "", 16, 41, true, "menu bar button: information window, highlighted" },
        { "manualsButton", "manualsButton.png", "", 51, 41, true, "menu bar button: manuals page, normal" },
        { "manualsButtonHighlighted", "manualsButtonHighlighted.png", "", 51, 41, true, "menu bar button: manuals page, highlighted" },
        { "loadPresetButton", "loadPresetButton.png", "", 40, 41, true, "menu bar button: load preset, normal" },
        { "loadPresetButtonHighlighted", "loadPresetButtonHighlighted.png", "", 40, 41, true, "menu bar button: load preset, highlighted" },
        { "presetMenuButton", "presetMenuButton.png", "", 40, 41, true, "menu bar button: preset menu, normal" },
        { "presetMenuButtonHighlighted", "presetMenuButtonHighlighted.png", "", 40, 41, true, "menu bar button: preset menu, highlighted" },
        { "previousPresetButton", "previousPresetButton.png", "", 26, 41, true, "menu bar button: previous preset, normal" },
        { "previousPresetButtonHighlighted", "previousPresetButtonHighlighted.png", "", 26, 41, true, "menu bar button: previous preset, highlighted" },
        { "nextPresetButton", "nextPresetButton.png", "", 26, 41, true, "menu bar button: next preset, normal" },
        { "nextPresetButtonHighlighted", "nextPresetButtonHighlighted.png", "", 26, 41, true, "menu bar button: next preset, highlighted" },
        { "savePresetButton", "savePresetButton.png", "", 41, 41, true, "menu bar button: save preset, normal" },
        { "savePresetButtonHighlighted", "savePresetButtonHighlighted.png", "", 41, 41, true, "menu bar button: save preset, highlighted" },
        { "deletePresetButton", "deletePresetButton.png", "", 32, 41, true, "menu bar button: delete preset, normal" },
        { "deletePresetButtonHighlighted", "deletePresetButtonHighlighted.png", "", 32, 41, true, "menu bar button: delete preset, highlighted" },
        { "compareAButton", "compareAButton.png", "", 34, 33, true, "menu bar button: compare memory A, normal" },
        { "compareAButtonHighlighted", "compareAButtonHighlighted.png", "", 34, 33, true, "menu bar button: compare memory A, highlighted" },
        { "compareCopyButton", "compareCopyButton.png", "", 35, 33, true, "menu bar button: copy to the other memory, normal" },
        { "compareCopyButtonHighlighted", "compareCopyButtonHighlighted.png", "", 35, 33, true, "menu bar button: copy to the other memory, highlighted" },
        { "compareBButton", "compareBButton.png", "", 24, 33, true, "menu bar button: compare memory B, normal" },
        { "compareBButtonHighlighted", "compareBButtonHighlighted.png", "", 24, 33, true, "menu bar button: compare memory B, highlighted" },
        { "infoPicture", "infoPicture.png", "", 1092, 1350, true, "information window page" },
        { "knobPicture", "knobPicture.png", "", 162, 162, true, "knob, turned about its centre" },
        { "micDegreeThumb", "micDegreeThumb.png", "", 52, 52, true, "microphone angle slider thumb" },
        { "mixThumb", "mixThumb.png", "", 46, 76, true, "balance slider thumb" },
        { "phaseThumb", "phaseThumb.png", "", 41, 41, true, "polarity slider thumb" },
        { "verticalThumb", "verticalThumb.png", "", 121, 74, true, "easy-mode vertical slider thumb" },
        { "bypassToggleOff", "bypassToggleOff.png", "", 135, 40, true, "switch bypass, off" },
        { "bypassToggleOn", "bypassToggleOn.png", "", 135, 40, true, "switch bypass, on" },
        { "wowfxToggleOff", "wowfxToggleOff.png", "", 138, 71, true, "switch wowfx, off" },
        { "wowfxToggleOn", "wowfxToggleOn.png", "", 138, 71, true, "switch wowfx, on" },
        { "magicToggleOff", "magicToggleOff.png", "", 138, 71, true, "switch magic, off" },
        { "magicToggleOn", "magicToggleOn.png", "", 138, 71, true, "switch magic, on" },
        { "linkcutToggleOff", "linkcutToggleOff.png", "", 49, 33, true, "switch linkcut, off" },
        { "linkcutToggleOn", "linkcutToggleOn.png", "", 49, 33, true, "switch linkcut, on" },
        { "swapToggleOff", "swapToggleOff.png", "", 143, 52, true, "switch swap, off" },
        { "swapToggleOn", "swapToggleOn.png", "", 143, 52, true, "switch swap, on" },
        { "listenToggleOff", "listenToggleOff.png", "", 95, 49, true, "switch listen, off" },
        { "listenToggleOn", "listenToggleOn.png", "", 95, 49, true, "switch listen, on" },
        { "meterLowSegment", "meterLowSegment.png", "", 23, 23, true, "level meter segments 1 to 6" },
        { "meterMidSegment", "meterMidSegment.png", "", 23, 23, true, "level meter segments 7 to 9" },
        { "meterTopSegment", "meterTopSegment.png", "", 23, 23, true, "level meter segments 10 and 11" },
        { "exportClosed", "exportClosed.png", "", 226, 128, true, "export selector, list closed" },
        { "exportOpen", "exportOpen.png", "", 226, 128, true, "export selector, list open" },
        { "badgeImage", "badgeImage.png", "", 38, 19, true, "cabinet list badge: not installed" },
        { "highlightedBadgeImage", "highlightedBadgeImage.png", "", 38, 19, true, "cabinet list badge: not installed, highlighted item" },
        { "aimPicture", "aimPicture.png", "", 56, 56, true, "aim control marker" },
        { "joystickPicture", "joystickPicture.png", "", 96, 104, true, "arrow pad joystick knob" },
        { "bypassOverlay", "bypassOverlay.png", "", 785, 734, true, "slot bypass overlay" },
        { "easyOverlay", "easyOverlay.png", "", 671, 611, false, "easy-mode overlay" },
        { "easyModePanel", "easyModePanel.png", "", 293, 701, true, "easy-mode panel background" },
        { "cabinet112_S1", "cabinet112_S1.png", "112_S1", 685, 617, true, "cabinet front 1x12, slot 1" },
        { "cabinet112_S2", "cabinet112_S2.png", "112_S2", 685, 617, true, "cabinet front 1x12, slot 2" },
        { "cabinet210_S1", "cabinet210_S1.png", "210_S1", 685, 617, true, "cabinet front 2x10, slot 1" },
        { "cabinet210_S2", "cabinet210_S2.png", "210_S2", 685, 617, true, "cabinet front 2x10, slot 2" },
        { "cabinet212_S1", "cabinet212_S1.png", "212_S1", 685, 617, true, "cabinet front 2x12, slot 1" },
        { "cabinet212_S2", "cabinet212_S2.png", "212_S2", 685, 617, true, "cabinet front 2x12, slot 2" },
        { "cabinet412_S1", "cabinet412_S1.png", "412_S1", 685, 617, true, "cabinet front 4x12, slot 1" },
        { "cabinet412_S2", "cabinet412_S2.png", "412_S2", 685, 617, true, "cabinet front 4x12, slot 2" },
        { "microphone_57_S1_1", "microphone_57_S1_1.png", "_57_S1_1", 684, 616, true, "microphone 57, slot 1, angle 1" },
        { "microphone_57_S1_2", "microphone_57_S1_2.png", "_57_S1_2", 684, 616, true, "microphone 57, slot 1, angle 2" },
        { "microphone_57_S1_3", "microphone_57_S1_3.png", "_57_S1_3", 684, 616, true, "microphone 57, slot 1, angle 3" },
        { "microphone_87_S1_1", "microphone_87_S1_1.png", "_87_S1_1", 684, 616, true, "microphone 87, slot 1, angle 1" },
        { "microphone_87_S1_2", "microphone_87_S1_2.png", "_87_S1_2", 684, 616, true, "microphone 87, slot 1, angle 2" },
        { "microphone_87_S1_3", "microphone_87_S1_3.png", "_87_S1_3", 684, 616, true, "microphone 87, slot 1, angle 3" },
        { "microphone_122_S1_1", "microphone_122_S1_1.png", "_122_S1_1", 684, 616, true, "microphone 122, slot 1, angle 1" },
        { "microphone_122_S1_2", "microphone_122_S1_2.png", "_122_S1_2", 684, 616, true, "microphone 122, slot 1, angle 2" },
        { "microphone_122_S1_3", "microphone_122_S1_3.png", "_122_S1_3", 684, 616, true, "microphone 122, slot 1, angle 3" },
        { "microphone_160_S1_1", "microphone_160_S1_1.png", "_160_S1_1", 684, 616, true, "microphone 160, slot 1, angle 1" },
        { "microphone_160_S1_2", "microphone_160_S1_2.png", "_160_S1_2", 684, 616, true, "microphone 160, slot 1, angle 2" },
        { "microphone_160_S1_3", "microphone_160_S1_3.png", "_160_S1_3", 684, 616, true, "microphone 160, slot 1, angle 3" },
        { "microphone_184_S1_1", "microphone_184_S1_1.png", "_184_S1_1", 684, 616, true, "microphone 184, slot 1, angle 1" },
        { "microphone_184_S1_2", "microphone_184_S1_2.png", "_184_S1_2", 684, 616, true, "microphone 184, slot 1, angle 2" },
        { "microphone_184_S1_3", "microphone_184_S1_3.png", "_184_S1_3", 684, 616, true, "microphone 184, slot 1, angle 3" },
        { "microphone_421M_S1_1", "microphone_421M_S1_1.png", "_421M_S1_1", 684, 616, true, "microphone 421M, slot 1, angle 1" },
        { "microphone_421M_S1_2", "microphone_421M_S1_2.png", "_421M_S1_2", 684, 616, true, "microphone 421M, slot 1, angle 2" },
        { "microphone_421M_S1_3", "microphone_421M_S1_3.png", "_421M_S1_3", 684, 616, true, "microphone 421M, slot 1, angle 3" },
        { "microphone_421V_S1_1", "microphone_421V_S1_1.png", "_421V_S1_1", 684, 616, true, "microphone 421V, slot 1, angle 1" },
        { "microphone_421V_S1_2", "microphone_421V_S1_2.png", "_421V_S1_2", 684, 616, true, "microphone 421V, slot 1, angle 2" },
        { "microphone_421V_S1_3", "microphone_421V_S1_3.png", "_421V_S1_3", 684, 616, true, "microphone 421V, slot 1, angle 3" },
        { "microphone_441_S1_1", "microphone_441_S1_1.png", "_441_S1_1", 684, 616, true, "microphone 441, slot 1, angle 1" },
        { "microphone_441_S1_2", "microphone_441_S1_2.png", "_441_S1_2", 684, 616, true, "microphone 441, slot 1, angle 2" },
        { "microphone_441_S1_3", "microphone_441_S1_3.png", "_441_S1_3", 684, 616, true, "microphone 441, slot 1, angle 3" },
        { "microphone_545D_S1_1", "microphone_545D_S1_1.png", "_545D_S1_1", 684, 616, true, "microphone 545D, slot 1, angle 1" },
        { "microphone_545D_S1_2", "microphone_545D_S1_2.png", "_545D_S1_2", 684, 616, true, "microphone 545D, slot 1, angle 2" },
        { "microphone_545D_S1_3", "microphone_545D_S1_3.png", "_545D_S1_3", 684, 616, true, "microphone 545D, slot 1, angle 3" },
        { "microphone_906_S1_1", "microphone_906_S1_1.png", "_906_S1_1", 684, 616, true, "microphone 906, slot 1, angle 1" },
        { "microphone_906_S1_2", "microphone_906_S1_2.png", "_906_S1_2", 684, 616, true, "microphone 906, slot 1, angle 2" },
        { "microphone_906_S1_3", "microphone_906_S1_3.png", "_906_S1_3", 684, 616, true, "microphone 906, slot 1, angle 3" },
        { "microphone_FH_S1_1", "microphone_FH_S1_1.png", "_FH_S1_1", 684, 616, true, "microphone FH, slot 1, angle 1" },
        { "microphone_FH_S1_2", "microphone_FH_S1_2.png", "_FH_S1_2", 684, 616, true, "microphone FH, slot 1, angle 2" },
        { "microphone_FH_S1_3", "microphone_FH_S1_3.png", "_FH_S1_3", 684, 616, true, "microphone FH, slot 1, angle 3" },
        { "microphone_VR2_S1_1", "microphone_VR2_S1_1.png", "_VR2_S1_1", 684, 616, true, "microphone VR2, slot 1, angle 1" },
        { "microphone_VR2_S1_2", "microphone_VR2_S1_2.png", "_VR2_S1_2", 684, 616, true, "microphone VR2, slot 1, angle 2" },
        { "microphone_VR2_S1_3", "microphone_VR2_S1_3.png", "_VR2_S1_3", 684, 616, true, "microphone VR2, slot 1, angle 3" },
        { "microphone_57_S2_1", "microphone_57_S2_1.png", "_57_S2_1", 677, 616, true, "microphone 57, slot 2, angle 1" },
        { "microphone_57_S2_2", "microphone_57_S2_2.png", "_57_S2_2", 677, 616, true, "microphone 57, slot 2, angle 2" },
        { "microphone_57_S2_3", "microphone_57_S2_3.png", "_57_S2_3", 677, 616, true, "microphone 57, slot 2, angle 3" },
        { "microphone_87_S2_1", "microphone_87_S2_1.png", "_87_S2_1", 677, 616, true, "microphone 87, slot 2, angle 1" },
        { "microphone_87_S2_2", "microphone_87_S2_2.png", "_87_S2_2", 677, 616, true, "microphone 87, slot 2, angle 2" },
        { "microphone_87_S2_3", "microphone_87_S2_3.png", "_87_S2_3", 677, 616, true, "microphone 87, slot 2, angle 3" },
        { "microphone_122_S2_1", "microphone_122_S2_1.png", "_122_S2_1", 677, 616, true, "microphone 122, slot 2, angle 1" },
        { "microphone_122_S2_2", "microphone_122_S2_2.png", "_122_S2_2", 677, 616, true, "microphone 122, slot 2, angle 2" },
        { "microphone_122_S2_3", "microphone_122_S2_3.png", "_122_S2_3", 677, 616, true, "microphone 122, slot 2, angle 3" },
        { "microphone_160_S2_1", "microphone_160_S2_1.png", "_160_S2_1", 677, 616, true, "microphone 160, slot 2, angle 1" },
        { "microphone_160_S2_2", "microphone_160_S2_2.png", "_160_S2_2", 677, 616, true, "microphone 160, slot 2, angle 2" },
        { "microphone_160_S2_3", "microphone_160_S2_3.png", "_160_S2_3", 677, 616, true, "microphone 160, slot 2, angle 3" },
        { "microphone_184_S2_1", "microphone_184_S2_1.png", "_184_S2_1", 677, 616, true, "microphone 184, slot 2, angle 1" },
        { "microphone_184_S2_2", "microphone_184_S2_2.png", "_184_S2_2", 677, 616, true, "microphone 184, slot 2, angle 2" },
        { "microphone_184_S2_3", "microphone_184_S2_3.png", "_184_S2_3", 677, 616, true, "microphone 184, slot 2, angle 3" },
        { "microphone_421M_S2_1", "microphone_421M_S2_1.png", "_421M_S2_1", 677, 616, true, "microphone 421M, slot 2, angle 1" },
        { "microphone_421M_S2_2", "microphone_421M_S2_2.png", "_421M_S2_2", 677, 616, true, "microphone 421M, slot 2, angle 2" },
        { "microphone_421M_S2_3", "microphone_421M_S2_3.png", "_421M_S2_3", 677, 616, true, "microphone 421M, slot 2, angle 3" },
        { "microphone_421V_S2_1", "microphone_421V_S2_1.png", "_421V_S2_1", 677, 616, true, "microphone 421V, slot 2, angle 1" },
        { "microphone_421V_S2_2", "microphone_421V_S2_2.png", "_421V_S2_2", 677, 616, true, "microphone 421V, slot 2, angle 2" },
        { "microphone_421V_S2_3", "microphone_421V_S2_3.png", "_421V_S2_3", 677, 616, true, "microphone 421V, slot 2, angle 3" },
        { "microphone_441_S2_1", "microphone_441_S2_1.png", "_441_S2_1", 677, 616, true, "microphone 441, slot 2, angle 1" },
        { "microphone_441_S2_2", "microphone_441_S2_2.png", "_441_S2_2", 677, 616, true, "microphone 441, slot 2, angle 2" },
        { "microphone_441_S2_3", "microphone_441_S2_3.png", "_441_S2_3", 677, 616, true, "microphone 441, slot 2, angle 3" },
        { "microphone_545D_S2_1", "microphone_545D_S2_1.png", "_545D_S2_1", 677, 616, true, "microphone 545D, slot 2, angle 1" },
        { "microphone_545D_S2_2", "microphone_545D_S2_2.png", "_545D_S2_2", 677, 616, true, "microphone 545D, slot 2, angle 2" },
        { "microphone_545D_S2_3", "microphone_545D_S2_3.png", "_545D_S2_3", 677, 616, true, "microphone 545D, slot 2, angle 3" },
        { "microphone_906_S2_1", "microphone_906_S2_1.png", "_906_S2_1", 677, 616, true, "microphone 906, slot 2, angle 1" },
        { "microphone_906_S2_2", "microphone_906_S2_2.png", "_906_S2_2", 677, 616, true, "microphone 906, slot 2, angle 2" },
        { "microphone_906_S2_3", "microphone_906_S2_3.png", "_906_S2_3", 677, 616, true, "microphone 906, slot 2, angle 3" },
        { "microphone_FH_S2_1", "microphone_FH_S2_1.png", "_FH_S2_1", 677, 616, true, "microphone FH, slot 2, angle 1" },
        { "microphone_FH_S2_2", "microphone_FH_S2_2.png", "_FH_S2_2", 677, 616, true, "microphone FH, slot 2, angle 2" },
        { "microphone_FH_S2_3", "microphone_FH_S2_3.png", "_FH_S2_3", 677, 616, true, "microphone FH, slot 2, angle 3" },
        { "microphone_VR2_S2_1", "microphone_VR2_S2_1.png", "_VR2_S2_1", 677, 616, true, "microphone VR2, slot 2, angle 1" },
        { "microphone_VR2_S2_2", "microphone_VR2_S2_2.png", "_VR2_S2_2", 677, 616, true, "microphone VR2, slot 2, angle 2" },
        { "microphone_VR2_S2_3", "microphone_VR2_S2_3.png", "_VR2_S2_3", 677, 616, true, "microphone VR2, slot 2, angle 3" },
    };

    //==============================================================================
    /** The two typefaces. */
    enum class Font : int
    {
        segmentDisplayFont,     // the preset display's fixed-width seven-segment face
        selectorFont            // the selectors' and menus' bold condensed face
    };

    // The name and file of a typeface; name is its binary-data stem, as in PictureInfo.
    struct FontInfo
    {
        const char* name;
        const char* fileName;
    };

    // Indexed by Font. Its length, 2, is the bound get (Font) checks, so a new typeface needs an
    // enumerator and a row at the same position.
    inline constexpr FontInfo fontInventory[] =
    {
        { "segmentDisplayFont", "segmentDisplayFont.ttf" },
        { "selectorFont", "selectorFont.ttf" }
    };

    //==============================================================================
    /** The microphone names in the order of the "microphones" choice indices. */
    inline constexpr const char* microphoneNames[] = { "57", "87", "122", "160", "184", "421M",
                                                       "421V", "441", "545D", "906", "FH", "VR2" };
    // Must equal the length of microphoneNames. microphonePicture multiplies it by the angle count
    // for the slot 2 offset: 12 x 3 = 36.
    inline constexpr int numMicrophones = 12;
    // Pictures per microphone and slot; the file suffixes _1, _2 and _3 are angle indices 0, 1 and
    // 2.
    inline constexpr int numMicrophoneAngles = 3;

    /** The cabinet size families: the first three characters of every archive base name. */
    inline constexpr const char* cabinetSizeGroups[] = { "112", "210", "212", "412" };
    // The length of cabinetSizeGroups; cabinetFront's sizeGroup is an index into it, 0 to 3.
    inline constexpr int numCabinetSizeGroups = 4;

    // Does no range check: the value must be below numPictures, which holds for every enumerator
    // except numPictures itself.
    inline constexpr const PictureInfo& info (Picture picture) noexcept
    {
        return pictureInventory[(int) picture];
    }

    /** The front of a cabinet family (0 "112", 1 "210", 2 "212", 3 "412") for slot 1 or 2; any slot
        other than 1 gives the slot 2 picture.
    */
    inline constexpr Picture cabinetFront (int sizeGroup, int slot) noexcept
    {
        // Stride 2 per group. cabinetFront (3, 1) = 58 + 6 + 0 = 64, "cabinet412_S1"; cabinetFront
        // (0, 2) = 58 + 0 + 1 = 59, "cabinet112_S2". sizeGroup must lie in 0..3.
        return (Picture) ((int) Picture::firstCabinetFront + 2 * sizeGroup + (slot == 1 ? 0 : 1));
    }

    /** The picture of microphone 0..11 for slot 1 or 2 (any other slot gives slot 2) at angle 0..2;
        an angle outside 0..2 gives the third angle, as the picture component shows it.
    */
    inline constexpr Picture microphonePicture (int microphoneIndex, int slot, int angle) noexcept
    {
        // Angles 0 and 1 pass through unchanged; 2, any negative value and anything above 2 all
        // become index 2.
        const int angleIndex = (angle == 0 || angle == 1) ? angle : 2;
        // Slot 2 adds 36 and each microphone adds 3. microphonePicture (5, 2, 1) = 66 + 36 + 15 +
        // 1 = 118, "microphone_421M_S2_2"; angle index 1 matches file suffix 2.
        return (Picture) ((int) Picture::firstMicrophonePicture
                          + (slot == 1 ? 0 : numMicrophones * numMicrophoneAngles)
                          + microphoneIndex * numMicrophoneAngles + angleIndex);
    }

    /** The pair of a switch type (1 bypass, 2 wowfx, 3 magic, 4 linkcut, 5 swap, any other value
        listen).
    */
    inline constexpr Picture togglePicture (int toggleType, bool on) noexcept
    {
        // Types 1..5 give pairs 0..4; 0, 6 and above, or a negative type all give pair 5, listen.
        const int pair = (toggleType >= 1 && toggleType <= 5) ? toggleType - 1 : 5;
        // togglePicture (4, true) = 34 + 6 + 1 = 41, "linkcutToggleOn"; togglePicture (9, false) =
        // 34 + 10 + 0 = 44, "listenToggleOff".
        return (Picture) ((int) Picture::bypassToggleOff + 2 * pair + (on ? 1 : 0));
    }

    /** The pictures of menu bar button 0..12 (power, home page, information, manuals, load, preset
        menu, previous, next, save, delete, compare A, copy, compare B).
    */
    inline constexpr Picture menuButtonPicture (int index, bool highlighted) noexcept
    {
        // menuButtonPicture (12, true) = 2 + 24 + 1 = 27, "compareBButtonHighlighted". The index
        // must stay within 0..12 to land on a button pair.
        return (Picture) ((int) Picture::powerButton + 2 * index + (highlighted ? 1 : 0));
    }

    /** The picture of meter segment 1..11: low range 1 to 6, middle 7 to 9, top 10 and 11. */
    inline constexpr Picture meterSegment (int segment) noexcept
    {
        // Any segment at or below 6, including 0 and negatives, gets the low picture; 7 to 9 get
        // the middle one; 10 and above get the top one.
        return segment <= 6 ? Picture::meterLowSegment
                            : (segment <= 9 ? Picture::meterMidSegment : Picture::meterTopSegment);
    }

    //==============================================================================
    /** The bytes of a picture or typeface (defined with the binary data in the library). */
    Resource get (Picture picture) noexcept;
    // An out-of-range Font gives an empty Resource rather than reading past fontInventory.
    Resource get (Font font) noexcept;

    /** The picture whose key is the text ("412_S1", "_57_S2_3"); null when no picture has it. */
    const PictureInfo* findByKey (const char* key) noexcept;
}
