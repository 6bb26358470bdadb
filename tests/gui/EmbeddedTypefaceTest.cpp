// Dune's text is drawn in its embedded typeface: the same pixels whether or not the machine has a
// second sans-serif font that the framework would otherwise take as its default. The renders run
// in child processes (text_render_probe), because the framework reads the system's fonts once per
// process; JUCE 7 on Linux finds them through JUCE_FONT_PATH, which each run sets.

#include "gui/EmbeddedTypeface.h"
#include "gui/Fonts.h"

#include <gtest/gtest.h>

namespace
{
const juce::String dejaVuFolder = "/usr/share/fonts/truetype/dejavu";
const juce::String liberationFolder = "/usr/share/fonts/truetype/liberation";

/** Runs the probe with only these font folders visible; returns the folder of its pictures. */
juce::File renderWithFonts (const juce::String& fontPath, const juce::File& output)
{
    juce::ChildProcess probe;
    const juce::StringArray command { "env", "JUCE_FONT_PATH=" + fontPath, TEXT_RENDER_PROBE_PATH,
                                      output.getFullPathName() };
    EXPECT_TRUE (probe.start (command, juce::ChildProcess::wantStdErr)) << command.joinIntoString (" ");
    EXPECT_TRUE (probe.waitForProcessToFinish (60000)) << "the probe did not finish";
    EXPECT_EQ (probe.getExitCode(), 0u) << probe.readAllProcessOutput();
    return output;
}

juce::Image picture (const juce::File& folder, const char* name)
{
    return juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight() + 1;

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

/** Pixels that are not the background of the top-left corner: how much was drawn. */
int inkedPixels (const juce::Image& image)
{
    const auto ground = image.getPixelAt (0, 0);
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) != ground ? 1 : 0;

    return count;
}
} // namespace

TEST (EmbeddedTypeface, SamePixelsWithAndWithoutASecondSystemSansSerif)
{
    ASSERT_TRUE (juce::File (liberationFolder).isDirectory())
        << "needs Debian's fonts-liberation as the second sans-serif (scripts/install-deps.sh --test)";

    juce::TemporaryFile folderA, folderB;
    const auto dejaVuOnly = renderWithFonts (dejaVuFolder, folderA.getFile());
    const auto withLiberation = renderWithFonts (dejaVuFolder + ";" + liberationFolder, folderB.getFile());

    // The two set-ups really differ: the framework's own default sans-serif changes with them.
    const auto systemA = picture (dejaVuOnly, "system.png");
    const auto systemB = picture (withLiberation, "system.png");
    ASSERT_TRUE (systemA.isValid() && systemB.isValid());
    EXPECT_GT (differingPixels (systemA, systemB), 50) << "Liberation Sans did not become the system default";

    for (const auto* name : { "readout.png", "help.png", "defaults.png" })
    {
        const auto a = picture (dejaVuOnly, name);
        const auto b = picture (withLiberation, name);
        ASSERT_TRUE (a.isValid() && b.isValid()) << name;
        EXPECT_GT (inkedPixels (a), 200) << name << ": nothing drawn";
        EXPECT_EQ (differingPixels (a, b), 0) << name;
    }

    folderA.getFile().deleteRecursively();
    folderB.getFile().deleteRecursively();
}

TEST (EmbeddedTypeface, KitFontsAndTheDefaultSansSerifResolveToTheEmbeddedFaces)
{
    using embervault::gui::embeddedTypeface;
    using embervault::gui::FontStyle;

    ASSERT_NE (embeddedTypeface (false), nullptr);
    ASSERT_NE (embeddedTypeface (true), nullptr);
    EXPECT_EQ (embeddedTypeface (false)->getName(), "DejaVu Sans");
    EXPECT_EQ (embeddedTypeface (true)->getStyle(), "Bold");

    struct Case { juce::Font font; juce::Typeface* expected; };
    const Case cases[] {
        { embervault::gui::makeFont (12.5f), embeddedTypeface (false).get() },
        { embervault::gui::makeFont (12.5f, FontStyle::regular), embeddedTypeface (false).get() },
        { embervault::gui::makeFont (10.0f, FontStyle::bold), embeddedTypeface (true).get() },
        { juce::Font (15.0f), embeddedTypeface (false).get() },
        { juce::Font (15.0f, juce::Font::bold), embeddedTypeface (true).get() },
        { juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 13.0f), embeddedTypeface (false).get() },
        { juce::Font ("DejaVu Sans", "Bold", 13.0f), embeddedTypeface (true).get() },
        { juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, 0), nullptr },
    };

    for (const auto& c : cases)
        EXPECT_EQ (embervault::gui::embeddedTypefaceFor (c.font).get(), c.expected)
            << c.font.getTypefaceName() << " " << c.font.getTypefaceStyle();

    // Every kit font measures with the embedded face, whatever resolves the default elsewhere.
    EXPECT_EQ (embervault::gui::makeFont (13.0f, FontStyle::bold).getTypefacePtr(), embeddedTypeface (true));
}
