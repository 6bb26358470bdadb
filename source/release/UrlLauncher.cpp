#include "UrlLauncher.h"

namespace quillbourne::release
{
namespace
{
bool launchWithSystem (const juce::URL& url)
{
    return url.launchInDefaultBrowser();
}

// Only the message thread launches URLs, so the current launcher needs no lock.
UrlLaunchFunction& currentLauncher()
{
    static UrlLaunchFunction launcher = launchWithSystem;
    return launcher;
}
} // namespace

bool launchUrl (const juce::URL& url)
{
    return currentLauncher() (url);
}

bool openWebPage (const juce::String& address)
{
    if (address.isEmpty())
        return false;

    // Unparsed: a parsed juce::URL would re-encode a query and split off a "#" anchor.
    return launchUrl (juce::URL::createWithoutParsing (address));
}

ScopedUrlLauncher::ScopedUrlLauncher (UrlLaunchFunction replacement)
    : previous (std::move (currentLauncher()))
{
    if (! replacement)
        replacement = [] (const juce::URL&) { return false; };

    currentLauncher() = std::move (replacement);
}

ScopedUrlLauncher::~ScopedUrlLauncher()
{
    currentLauncher() = std::move (previous);
}
} // namespace quillbourne::release
