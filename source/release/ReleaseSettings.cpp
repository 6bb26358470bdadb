#include "ReleaseSettings.h"

// Every DUNE_* text comes from the build (CMakeLists.txt): a build without them must fail.

namespace quillbourne::release
{
namespace
{
// Cache strings may carry any UTF-8 text (an umlaut in a street name, say).
juce::String fromBuild (const char* text)
{
    return juce::String::fromUTF8 (text).trim();
}
} // namespace

juce::String websiteDomain()
{
    return fromBuild (DUNE_WEBSITE_DOMAIN);
}

juce::String websiteBaseUrl()
{
    // Every page address appends "/<path>", so a base typed with a trailing slash would double it.
    auto base = fromBuild (DUNE_WEBSITE_BASE_URL);

    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);

    return base;
}

juce::String supportPageUrl()
{
    const auto base = websiteBaseUrl();
    return base.isEmpty() ? juce::String() : base + "/support";
}

juce::String supportEmailAddress()
{
    return fromBuild (DUNE_SUPPORT_EMAIL);
}

juce::String productName()
{
    return JucePlugin_Name;
}

juce::String productVersion()
{
    return JucePlugin_VersionString;
}

juce::String architectureName()
{
    return "x86_64";
}

juce::String makerNameCaps()
{
    return fromBuild (DUNE_MAKER_NAME).toUpperCase();
}

juce::String sharedFolderName()
{
    return fromBuild (DUNE_SHARED_FOLDER_NAME);
}

juce::String imprintPublisher()
{
    return fromBuild (DUNE_IMPRINT_PUBLISHER);
}

juce::String imprintResponsiblePerson()
{
    return fromBuild (DUNE_IMPRINT_RESPONSIBLE_PERSON);
}

juce::String imprintAddressLine1()
{
    return fromBuild (DUNE_IMPRINT_ADDRESS_LINE1);
}

juce::String imprintAddressLine2()
{
    return fromBuild (DUNE_IMPRINT_ADDRESS_LINE2);
}

juce::String rightsNotice()
{
    return fromBuild (DUNE_CREDIT_RIGHTS);
}

juce::String artworkCredit()
{
    return fromBuild (DUNE_CREDIT_ARTWORK);
}
} // namespace quillbourne::release
