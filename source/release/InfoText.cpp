/*
 * Joins the build's identity, the wrapper's format name and this product's catalogue tagline into
 * one newline-separated text, decoding the tagline from its raw UTF-8 pointer.
 */
#include "InfoText.h"

#include "FormatName.h"
#include "ProductCatalogue.h"
#include "ReleaseSettings.h"

namespace quillbourne::release
{
juce::String makeInfoText (juce::AudioProcessor::WrapperType type)
{
    return productName() + " " + productVersion() + "  |  " + formatName (type) + "  |  " + architectureName()
         + "\n" + juce::String::fromUTF8 (findOwnCatalogueEntry().tagline)
         + "\n" + makerNameCaps() + "  |  " + "Free to create. Pay if you love it.";
}
} // namespace quillbourne::release
