/*
 * Checks that, with the setting cleared, each built-in address is an https one on a host under the
 * reserved ".example" domain, and that the setting still moves the update service. The download
 * page is taken from what openDownloadPage hands the PageRecorder.
 */
#include "FakeDialogLayer.h"
#include "ScopedServiceUrl.h"
#include "editor/SlotEditor.h"
#include "menubar/MakerPages.h"
#include "menubar/UpdateCheck.h"

#include <gtest/gtest.h>

namespace
{
    /** True for a host inside the top-level domain reserved for examples, which belongs to no one. */
    bool isReservedExampleHost (const juce::URL& url)
    {
        // Lowercased, so upper-case hosts pass too. Including the dot in the suffix means a bare
        // host "example" fails.
        const auto host = url.getDomain().toLowerCase();
        return host.endsWith (".example");
    }
}

TEST (WebAddressTest, EveryBuiltInAddressBelongsToTheReservedExampleDomain)
{
    // An empty address unsets the variable, leaving the built-in defaults in force.
    ScopedServiceUrl service ("");
    PageRecorder browser;
    kestrine::openDownloadPage ("tarnwickQE", 1);
    ASSERT_EQ (browser.pages.size(), 1);

    struct Case { const char* label; juce::URL url; };

    const Case cases[] =
    {
        { "update service", kestrine::getUpdateServiceUrl() },
        { "download page", juce::URL (browser.pages[0]) },
        { "home page", kestrine::MakerPages::homePage() },
        { "manuals page", kestrine::MakerPages::manualsPage() },
        { "partner shop", SlotEditor::partnerShopPage() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_TRUE (isReservedExampleHost (c.url)) << c.url.toString (true);
        EXPECT_TRUE (c.url.toString (false).startsWith ("https://")) << c.url.toString (true);
    }
}

TEST (WebAddressTest, TheSettingStillMovesTheUpdateService)
{
    ScopedServiceUrl service ("http://127.0.0.1:8080/");
    EXPECT_EQ (kestrine::getUpdateServiceUrl().toString (false), "http://127.0.0.1:8080/");

    PageRecorder browser;
    kestrine::openDownloadPage ("tarnwickQE", 1);
    // The download page is built on the service base from the setting, not on a fixed address.
    EXPECT_EQ (browser.pages, juce::StringArray ("http://127.0.0.1:8080/installers/win/tarnwickQE"));
}
