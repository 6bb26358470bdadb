#pragma once

#include <juce_core/juce_core.h>

// The maker's addresses and the product's identity, fixed when the module is built (CMake cache
// strings of the top-level CMakeLists.txt, see docs/building.md). Everything the about panel, the
// help overlay, the settings menu and the support reminder show or open comes from here.
namespace quillbourne::release
{
/** The maker's web domain as shown to users, e.g. "quillbourne.com" (DUNE_WEBSITE_DOMAIN). */
juce::String websiteDomain();

/** The website's secure base address without a trailing slash (DUNE_WEBSITE_BASE_URL). */
juce::String websiteBaseUrl();

/** websiteBaseUrl() + "/support"; empty when the build has no website, which keeps the support
    reminder silent. */
juce::String supportPageUrl();

/** The maker's support e-mail address (DUNE_SUPPORT_EMAIL). */
juce::String supportEmailAddress();

/** Product identity, as the processor reports it to hosts: "Dune" and "1.1.0". */
juce::String productName();
juce::String productVersion();

/** The module is built for 64-bit x86 hosts only: "x86_64". */
juce::String architectureName();

/** The maker's name as the product writes it in capitals: "QUILLBOURNE". */
juce::String makerNameCaps();

/** The folder inside the maker's folder that all the maker's plug-ins share: "Shared". */
juce::String sharedFolderName();

/** The legal imprint and credits of the help overlay's ABOUT tab (DUNE_IMPRINT_* and
    DUNE_CREDIT_* cache strings). */
juce::String imprintPublisher();
juce::String imprintResponsiblePerson();
juce::String imprintAddressLine1();
juce::String imprintAddressLine2();
juce::String rightsNotice();
juce::String artworkCredit();
} // namespace quillbourne::release
