#pragma once

#include "menubar/DialogLayer.h"
#include "menubar/UrlOpener.h"

#include <memory>
#include <vector>

//==============================================================================
/** Stands in for the native dialogs while it lives: records every box and chooser and keeps their
    callbacks, which the test answers. A chooser whose owner has let go of it is closed, as a native
    one is, and its answer reaches no one.
*/
class FakeDialogLayer : public kestrine::DialogLayer
{
public:
    struct Box
    {
        juce::String kind;   // "okCancel", "yesNo" or "message"
        juce::MessageBoxIconType icon;
        juce::String title, message;
        std::function<void (int)> callback;
    };

    struct Chooser
    {
        juce::String kind;   // "save" or "open"
        juce::String title, patterns;
        juce::File initialFile;
        std::function<void (const juce::File&)> callback;
        std::shared_ptr<bool> open = std::make_shared<bool> (true);
    };

    /** What the chooser's owner holds: letting go of it closes the chooser. */
    struct Handle : public OpenDialog
    {
        explicit Handle (std::shared_ptr<bool> o) : open (std::move (o)) {}
        ~Handle() override { *open = false; }
        std::shared_ptr<bool> open;
    };

    void showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                          std::function<void (int)> callback) override
    {
        boxes.push_back ({ "okCancel", icon, title, message, std::move (callback) });
    }

    void showYesNoBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                       std::function<void (int)> callback) override
    {
        boxes.push_back ({ "yesNo", icon, title, message, std::move (callback) });
    }

    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message) override
    {
        boxes.push_back ({ "message", icon, title, message, nullptr });
    }

    std::unique_ptr<OpenDialog> chooseFileToSave (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                                                  std::function<void (const juce::File&)> callback) override
    {
        choosers.push_back ({ "save", title, patterns, initialFile, std::move (callback) });
        return std::make_unique<Handle> (choosers.back().open);
    }

    std::unique_ptr<OpenDialog> chooseFileToOpen (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                                                  std::function<void (const juce::File&)> callback) override
    {
        choosers.push_back ({ "open", title, patterns, initialFile, std::move (callback) });
        return std::make_unique<Handle> (choosers.back().open);
    }

    /** Answers the oldest open box and forgets it. */
    void answerBox (int result)
    {
        auto box = std::move (boxes.front());
        boxes.erase (boxes.begin());

        if (box.callback)
            box.callback (result);
    }

    /** Answers the oldest chooser and forgets it; a chooser that was closed meanwhile calls no one. */
    void answerChooser (const juce::File& file)
    {
        auto chooser = std::move (choosers.front());
        choosers.erase (choosers.begin());

        if (*chooser.open)
            chooser.callback (file);
    }

    std::vector<Box> boxes;
    std::vector<Chooser> choosers;

private:
    ScopedOverride inPlace { *this };
};

//==============================================================================
/** Records the pages that would open in the browser while it lives. */
struct PageRecorder
{
    juce::StringArray pages;
    kestrine::UrlOpener::ScopedOverride inPlace { [this] (const juce::URL& url) { pages.add (url.toString (true)); } };
};
