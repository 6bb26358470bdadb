/*
 * Checks that the release settings agree with each other and that the product identity and imprint
 * texts are filled in as expected.
 */
#include "release/ReleaseSettings.h"

#include <gtest/gtest.h>

namespace release = quillbourne::release;

namespace
{
TEST (ReleaseSettings, AddressesFitTogether)
{
    const auto base = release::websiteBaseUrl();

    EXPECT_TRUE (base.startsWith ("https://")) << base;
    // The support page is the base plus "/support", so a slash at the end would be doubled.
    EXPECT_FALSE (base.endsWithChar ('/')) << base;
    EXPECT_TRUE (base.contains (release::websiteDomain())) << base;
    EXPECT_EQ (release::supportPageUrl(), base + "/support");

    const auto email = release::supportEmailAddress();
    // First and last position also agree when there is no "@" at all, both being -1. The next
    // check rules that out and requires something before the sign.
    EXPECT_EQ (email.indexOfChar ('@'), email.lastIndexOfChar ('@'));
    EXPECT_GT (email.indexOfChar ('@'), 0) << email;
}

TEST (ReleaseSettings, ProductIdentity)
{
    EXPECT_EQ (release::productName(), "Dune");
    EXPECT_EQ (release::productVersion(), "1.1.0");
    EXPECT_EQ (release::architectureName(), "x86_64");
    EXPECT_EQ (release::makerNameCaps(), "QUILLBOURNE");
    EXPECT_EQ (release::sharedFolderName(), "Shared");
}

TEST (ReleaseSettings, ImprintAndCreditsAreFilledIn)
{
    for (const auto& text : { release::imprintPublisher(), release::imprintResponsiblePerson(), release::imprintAddressLine1(),
                              release::imprintAddressLine2(), release::rightsNotice(), release::artworkCredit() })
    {
        EXPECT_TRUE (text.isNotEmpty());
        EXPECT_FALSE (text.containsAnyOf ("\r\n")) << text;     // each is one line of the imprint
    }
}
} // namespace
