#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quillbourne::release
{
/** Whatever actually opens a URL: returns true when the system reports that it handed the URL to
    a browser or mail client. */
using UrlLaunchFunction = std::function<bool (const juce::URL&)>;

/** Opens a web or "mailto:" URL in the system's default browser or mail client and returns what
    the system reports. Every URL the product opens goes through here, so that one replacement
    (ScopedUrlLauncher) keeps tests from starting a real browser.

    Message thread only. The URL is launched exactly as given: build it with
    juce::URL::createWithoutParsing when it carries its own percent-encoded query, because a parsed
    URL re-encodes its parameters (spaces become "+", which mail clients show literally). */
bool launchUrl (const juce::URL& url);

/** Opens a page of the maker's website exactly as written ("#" anchor and query included);
    false, and nothing opened, when the build configured no address. */
bool openWebPage (const juce::String& address);

/** While alive, launchUrl calls `replacement` instead of the system launcher; the previous
    launcher comes back when it is destroyed, so replacements nest. An empty replacement opens
    nothing and reports failure. Message thread only. */
class ScopedUrlLauncher
{
public:
    explicit ScopedUrlLauncher (UrlLaunchFunction replacement);
    ~ScopedUrlLauncher();

private:
    UrlLaunchFunction previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedUrlLauncher)
};
} // namespace quillbourne::release
