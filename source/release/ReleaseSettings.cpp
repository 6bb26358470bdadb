#include "ReleaseSettings.h"

// The build passes these in; the fallbacks only keep a file compiled outside the CMake build
// (an IDE's indexer, say) from failing.
#ifndef DUNE_WEBSITE_DOMAIN
 #define DUNE_WEBSITE_DOMAIN "quillbourne.com"
#endif
#ifndef DUNE_WEBSITE_BASE_URL
 #define DUNE_WEBSITE_BASE_URL "https://quillbourne.com"
#endif
#ifndef DUNE_SUPPORT_EMAIL
 #define DUNE_SUPPORT_EMAIL "support@quillbourne.com"
#endif
#ifndef DUNE_IMPRINT_PUBLISHER
 #define DUNE_IMPRINT_PUBLISHER "Quillbourne"
#endif
#ifndef DUNE_IMPRINT_RESPONSIBLE_PERSON
 #define DUNE_IMPRINT_RESPONSIBLE_PERSON ""
#endif
#ifndef DUNE_IMPRINT_ADDRESS_LINE1
 #define DUNE_IMPRINT_ADDRESS_LINE1 ""
#endif
#ifndef DUNE_IMPRINT_ADDRESS_LINE2
 #define DUNE_IMPRINT_ADDRESS_LINE2 ""
#endif
#ifndef DUNE_CREDIT_RIGHTS
 #define DUNE_CREDIT_RIGHTS ""
#endif
#ifndef DUNE_CREDIT_ARTWORK
 #define DUNE_CREDIT_ARTWORK ""
#endif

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
    return "QUILLBOURNE";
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
