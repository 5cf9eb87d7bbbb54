# The embedded pictures and typefaces (EmbeddedResources). The pictures are drawn by tools/artwork
# and committed under resources/images (the target tarnwick_artwork_regenerate draws them again);
# the two typefaces are taken from the installed Debian font packages fonts-dseg and
# fonts-roboto-unhinted. juce_add_binary_data turns them into one static library that TarnwickQE links.

set (TARNWICK_SEGMENT_FONT_FILE "/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf"
     CACHE FILEPATH "The seven-segment typeface of the preset display (Debian fonts-dseg)")
# The selector face must cover every character the lists and menus write ("&", "#", "$" included)
# in a bold weight; Roboto Condensed Bold does, OSP-DIN lacks several of them. (The setting has a
# new name so that build folders that cached the old face pick up this one.)
set (TARNWICK_SELECTOR_TYPEFACE_FILE "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf"
     CACHE FILEPATH "The bold condensed typeface of the selectors (Debian fonts-roboto-unhinted)")

foreach (font_file IN ITEMS "${TARNWICK_SEGMENT_FONT_FILE}" "${TARNWICK_SELECTOR_TYPEFACE_FILE}")
    if (NOT EXISTS "${font_file}")
        message (FATAL_ERROR "Typeface ${font_file} not found: install fonts-dseg and fonts-roboto-unhinted")
    endif()
endforeach()

# The binary-data names come from the file names, so the typefaces are copied under the names the
# code uses for them.
set (tarnwick_font_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded_fonts")
configure_file ("${TARNWICK_SEGMENT_FONT_FILE}" "${tarnwick_font_dir}/segmentDisplayFont.ttf" COPYONLY)
configure_file ("${TARNWICK_SELECTOR_TYPEFACE_FILE}" "${tarnwick_font_dir}/selectorFont.ttf" COPYONLY)

file (GLOB tarnwick_pictures CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_LIST_DIR}/images/*.png"
    "${CMAKE_CURRENT_LIST_DIR}/images/*.jpg")
list (SORT tarnwick_pictures)

juce_add_binary_data (tarnwick_embedded_resources
    HEADER_NAME EmbeddedResourceData.h
    NAMESPACE EmbeddedResourceData
    SOURCES
        ${tarnwick_pictures}
        "${tarnwick_font_dir}/segmentDisplayFont.ttf"
        "${tarnwick_font_dir}/selectorFont.ttf")

# JUCE's binary-data step only watches its list of file names; a redrawn picture under the same
# name must also make it run again.
add_custom_command (OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_tarnwick_embedded_resources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${tarnwick_pictures} "${tarnwick_font_dir}/segmentDisplayFont.ttf" "${tarnwick_font_dir}/selectorFont.ttf")

# The VST3 is a shared library, so the embedded bytes must be position-independent like the rest.
set_target_properties (tarnwick_embedded_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries (TarnwickQE PUBLIC tarnwick_embedded_resources)
