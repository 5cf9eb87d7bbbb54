#pragma once

#include "menubar/DialogLayer.h"
#include "menubar/UrlOpener.h"

#include <vector>

//==============================================================================
/** Stands in for the native dialogs while it lives: records every box and chooser and keeps their
    callbacks, which the test answers.
*/
class FakeDialogLayer : public kestrine::DialogLayer
{
public:
    struct Box
    {
        juce::String kind;   // "okCancel" or "yesNo"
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

    void chooseFileToSave (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                           std::function<void (const juce::File&)> callback) override
    {
        choosers.push_back ({ "save", title, patterns, initialFile, std::move (callback) });
    }

    void chooseFileToOpen (const juce::String& title, const juce::File& initialFile, const juce::String& patterns,
                           std::function<void (const juce::File&)> callback) override
    {
        choosers.push_back ({ "open", title, patterns, initialFile, std::move (callback) });
    }

    /** Answers the oldest open box and forgets it. */
    void answerBox (int result)
    {
        auto box = std::move (boxes.front());
        boxes.erase (boxes.begin());
        box.callback (result);
    }

    /** Answers the oldest open chooser and forgets it. */
    void answerChooser (const juce::File& file)
    {
        auto chooser = std::move (choosers.front());
        choosers.erase (choosers.begin());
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
