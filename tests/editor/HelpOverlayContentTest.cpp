/*
 * Compares the help overlay's text with one set of expected runs at three stages: the table from
 * dune::help::makeTabRuns, the string the overlay puts into its text area, and the colours and
 * widths of that text when rendered. expectedRuns supplies the runs of a tab, and their order and
 * line breaks matter, because the rendering tests find a run by adding up the lengths of those
 * before it. A change of wording in the product therefore needs the same change here. Further
 * tests check the overlay's titles, focus order, button colours and accessibility handlers.
 */
#include "HelpOverlayFixture.h"

#include "editor/HelpContent.h"
#include "gui/Fonts.h"
#include "release/ReleaseSettings.h"

#include <cstring>
#include <map>

using dune::help::RunColour;

namespace
{
namespace Palette = embervault::gui::Palette;
using helptest::OpenOverlay;

// One stretch of text in a single colour and font. Its line breaks are part of the text, since
// runs are joined with nothing between them.
struct ExpectedRun
{
    juce::String text;
    RunColour colour;
    float height;
    bool bold;
};

// Short names for the tables below. A local variable called text hides the colour of that name.
constexpr auto accent = RunColour::accent;
constexpr auto text = RunColour::text;
constexpr auto muted = RunColour::muted;
constexpr bool B = true;   // bold
constexpr bool R = false;  // regular

// Needed wherever a literal holds a bullet or a long dash: juce::String's constructor from a plain
// char pointer expects ASCII, and these characters take several bytes in UTF-8.
juce::String utf8 (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); }

// ---------------------------------------------------------------------------------------------
// The documentation as the product states it, written out run by run.

std::vector<ExpectedRun> expectedGuide()
{
    // A sentence is split wherever its colour or weight changes, and the spaces at the joins
    // belong to the plain pieces, as in "Cyan" followed by " is what comes in, ". Moving a space
    // to the neighbouring run leaves the joined text the same but fails the comparison run by run.
    return {
        { "Zero-setup ducking.\n", accent, 17.0f, B },
        { "Drop it on a track. Press play. Turn Amount. Done.\n\n", muted, 13.0f, R },
        { "1   PLAY\n", accent, 13.5f, B },
        { "Insert Dune on the track you want to duck. Use Host Sync to follow the project grid; no sidechain routing is needed.\n\n", text, 13.0f, R },
        { "2   TURN AMOUNT\n", accent, 13.5f, B },
        { "Turn until it grooves. ", text, 13.0f, R },
        { "Cyan", RunColour::inputCyan, 13.0f, B },
        { " is what comes in, ", text, 13.0f, R },
        { "white", RunColour::outputWhite, 13.0f, B },
        { " is what leaves. The ", text, 13.0f, R },
        { "orange band", accent, 13.0f, B },
        { " between them is the space you just made.\n\n", text, 13.0f, R },
        { "3   SHAPE IF NEEDED\n", accent, 13.5f, B },
        { "Length sets the cycle, Curve shapes the recovery, Groove shifts the timing. Mix blends in the dry signal.\n\n", text, 13.0f, R },
        { "GOOD TO KNOW\n", accent, 12.0f, B },
        { utf8 ("•  "), muted, 12.5f, R },
        { "The display is a control", text, 12.5f, B },
        { ": drag up or down on the duck lane to set Amount; grab the rail below it for timing.\n", muted, 12.5f, R },
        { utf8 ("•  "), muted, 12.5f, R },
        { "Hold SHIFT or ALT / Option", text, 12.5f, B },
        { " over a control for a short explanation.\n", muted, 12.5f, R },
        { utf8 ("•  "), muted, 12.5f, R },
        { "Compare by ear", text, 12.5f, B },
        { ": use Bypass to compare and Delta to hear the removed signal.\n", muted, 12.5f, R },
    };
}

// Adds three runs: the bullet, the bold name, and the dash with the description and the line
// break. In the CONTROLS tab run 1 is the CORE heading, so run 3 in a failure message is the name
// "Amount".
void controlLine (std::vector<ExpectedRun>& runs, const char* name, const char* description)
{
    runs.push_back ({ utf8 ("•  "), muted, 13.0f, R });
    runs.push_back ({ name, text, 13.0f, B });
    runs.push_back ({ utf8 (" — ") + description + "\n", muted, 13.0f, R });
}

std::vector<ExpectedRun> expectedControls()
{
    std::vector<ExpectedRun> runs;
    runs.push_back ({ "CORE\n", accent, 12.0f, B });
    controlLine (runs, "Amount", "sets ducking depth from 0 to 100%.");
    controlLine (runs, "Length", "how often it ducks: 1/32 to 1/2, locked to your tempo.");
    controlLine (runs, "Feel", "plays the Length straight, as triplets (1/8T) or dotted (1/4.).");
    controlLine (runs, "Curve", "how the level comes back: soft glide to hard snap.");
    controlLine (runs, "Groove", "pushes the duck off the grid, for swing and feel.");
    controlLine (runs, "Mix", "blends the duck with the untouched signal.");
    controlLine (runs, "Invert", "turns the duck into a gate: open ON the beat, closed off-beat.");
    // The run before this one ends its own line, so this break forms an empty line whose height
    // comes from its 7 px font. The spacer test recognises it by exactly this text and height, and
    // expects three in this tab.
    runs.push_back ({ "\n", muted, 7.0f, R });
    runs.push_back ({ "LISTEN\n", accent, 12.0f, B });
    controlLine (runs, "Delta", "hear only what Dune removes - perfect for tuning the pump.");
    controlLine (runs, "Auto-Gain", "compensates estimated level loss; compare loudness by ear.");
    controlLine (runs, "Bypass", "crossfades to the unprocessed input.");
    runs.push_back ({ "\n", muted, 7.0f, R });
    runs.push_back ({ "ADVANCED\n", accent, 12.0f, B });
    controlLine (runs, "Attack / Hold", "how fast the duck bites, and how long it stays down.");
    controlLine (runs, "Focus", "shifts ducking from the full band toward the lows.");
    controlLine (runs, "Focus Freq", "sets the low/high split from 40 to 600 Hz; use with Focus.");
    controlLine (runs, "Offset", "shifts timing by -50 to +50 ms; MIDI cannot anticipate a note.");
    controlLine (runs, "Threshold", "with the Audio trigger, how loud a hit must rise to fire a duck (-60 to 0 dB); the duck starts at the hit.");
    controlLine (runs, "Hold-off", "the shortest time between two audio ducks, 10 to 500 ms.");
    controlLine (runs, "Key", "Auto, Input or Sidechain; the status chip names the key in use and says SIDECHAIN SILENT.");
    controlLine (runs, "Velocity", "softer notes and hits duck less: at 100% the depth follows each one's velocity.");
    controlLine (runs, "Output", "final level trim, +/-12 dB.");
    runs.push_back ({ "\n", muted, 7.0f, R });
    runs.push_back ({ "TRIGGER\n", accent, 12.0f, B });
    controlLine (runs, "Host Sync", "ducks on your project's grid. No routing - the default.");
    controlLine (runs, "MIDI", "each incoming note-on retriggers one duck; route MIDI in your host.");
    // The leading break gives an empty line at 12.5 px. As it is part of a longer run, the spacer
    // test does not count it.
    runs.push_back ({ "\nHold ", muted, 12.5f, R });
    runs.push_back ({ "SHIFT or ALT / Option", text, 12.5f, B });
    runs.push_back ({ " over any control to see its line again - right where you need it.\n", muted, 12.5f, R });
    return runs;
}

// Adds five runs, or three when preset is null, because the recipe then has no "Preset: " line.
// Each recipe ends in one spacer, so the five recipes give the five spacers expected of this tab.
void recipe (std::vector<ExpectedRun>& runs, const char* title, const char* body, const char* preset)
{
    runs.push_back ({ juce::String (title) + "\n", accent, 12.5f, B });
    runs.push_back ({ juce::String (body) + "\n", text, 13.0f, R });

    if (preset != nullptr)
    {
        runs.push_back ({ "Preset: ", muted, 12.5f, R });
        runs.push_back ({ juce::String (preset) + "\n", text, 12.5f, B });
    }

    // The spacer has the text colour here and the muted colour in the CONTROLS tab. Nothing of it
    // is drawn, but the table test compares the colour all the same.
    runs.push_back ({ "\n", text, 7.0f, R });
}

std::vector<ExpectedRun> expectedRecipes()
{
    std::vector<ExpectedRun> runs;
    runs.push_back ({ "Start points\n", accent, 17.0f, B });
    runs.push_back ({ "Choose a starting point. Where listed, load the preset, then adjust Amount.\n\n", muted, 13.0f, R });
    recipe (runs, "BASS THAT MOVES WITH THE KICK",
            "Put Dune on the bass. Raise Focus, then adjust Focus Freq to choose which lows move.", "Strong Pump");
    recipe (runs, "CLASSIC PUMPING PADS", "On pads or chords: deep Amount, hard Curve - the whole club move.", "Hard Club Duck");
    recipe (runs, "GLUE, NOT PUMP",
            "On a music bus: low Amount, Auto-Gain on. You hear the groove tighten, not the effect.", "Subtle Pump");
    recipe (runs, "ON-BEAT GATE",
            "Turn on INVERT: Dune becomes a gate that opens on every beat - instant bounce for stabs and pads.", nullptr);
    recipe (runs, "FOLLOW MIDI NOTES",
            "Set Trigger to MIDI and send Dune notes: each note fires one duck. Duck FX returns or vocals exactly where you want.",
            nullptr);
    // This closing line also gives the last recipe's spacer a line below it, which the spacer test
    // needs to measure the gap.
    runs.push_back ({ "Every preset in the header is a working start point, not a demo.\n", muted, 12.5f, R });
    return runs;
}

std::vector<ExpectedRun> expectedAbout()
{
    namespace release = quillbourne::release;
    // The imprint and credits come from the release settings, so a change there needs no change
    // here. What is fixed here is their order, line breaks, colours and fonts. The imprint is one
    // run of several lines, which the rendering test takes apart at the breaks.
    return {
        { "PUBLISHER / ANBIETER\n", accent, 12.0f, B },
        { release::imprintPublisher() + "\n" + release::imprintResponsiblePerson() + "\n"
              + release::imprintAddressLine1() + "\n" + release::imprintAddressLine2() + "\n\n", text, 13.0f, R },
        { "CREDITS\n", accent, 12.0f, B },
        { release::rightsNotice() + "\n", muted, 12.0f, R },
        { release::artworkCredit() + "\n", muted, 12.0f, R },
    };
}

std::vector<ExpectedRun> expectedRuns (int tab)
{
    // Any index outside 0 to 2 gives the ABOUT runs, even a negative one, whereas makeTabRuns
    // treats a negative index as the first tab. The clamping test therefore calls expectedGuide
    // directly.
    switch (tab)
    {
        case 0:  return expectedGuide();
        case 1:  return expectedControls();
        case 2:  return expectedRecipes();
        default: return expectedAbout();
    }
}

juce::Colour expectedColour (RunColour role)
{
    // There is no default case, so a compiler that checks enum switches can point out a new
    // RunColour that has no colour here.
    switch (role)
    {
        // This is the palette's accent, which holds for rendered text because the WrittenText
        // fixture builds its overlay with the same colour.
        case RunColour::accent:      return Palette::accent;
        case RunColour::text:        return Palette::textPrimary;
        case RunColour::muted:       return Palette::textSecondary;
        case RunColour::inputCyan:   return Palette::input;
        case RunColour::outputWhite: return Palette::output;
    }

    // Reached only by a value that matches no case. It gives transparent black.
    return {};
}

juce::Font expectedFont (const ExpectedRun& run)
{
    // The width checks measure with this font, so it has to come from the same gui library and
    // carry the run's own height and weight.
    return embervault::gui::makeFont (run.height, run.bold ? embervault::gui::FontStyle::bold : embervault::gui::FontStyle::regular);
}

// Nothing is put between the runs, so the result can be compared with the text area's whole
// content, and a position in it is a position there.
juce::String joined (const std::vector<ExpectedRun>& runs)
{
    juce::String all;

    for (const auto& run : runs)
        all << run.text;

    return all;
}

// The position in this array is the tab index.
const char* const captions[] { "GUIDE", "CONTROLS", "RECIPES", "ABOUT" };

// ---------------------------------------------------------------------------------------------
// The table the overlay writes from

TEST (HelpContent, EachTabHoldsExactlyTheDocumentedRuns)
{
    for (int tab = 0; tab < 4; ++tab)
    {
        const auto actual = dune::help::makeTabRuns (tab);
        const auto expected = expectedRuns (tab);
        // The loop below indexes both lists by the expected size, so a shorter actual list has to
        // end the test here.
        ASSERT_EQ (actual.size(), expected.size()) << captions[tab];

        for (size_t i = 0; i < expected.size(); ++i)
        {
            // Runs are counted from 1 in the message, and the expected text is included to make
            // the run easy to find in the tables above.
            const auto where = std::string (captions[tab]) + " run " + std::to_string (i + 1) + ": "
                             + expected[i].text.toStdString();
            EXPECT_EQ (actual[i].text, expected[i].text) << where;
            EXPECT_EQ (actual[i].colour, expected[i].colour) << where;
            // Exact comparison works because both sides are plain font sizes such as 12.5 or 13,
            // which a float holds without rounding.
            EXPECT_EQ (actual[i].height, expected[i].height) << where;
            EXPECT_EQ (actual[i].bold, expected[i].bold) << where;
        }
    }
}

TEST (HelpContent, TabIndicesAreClamped)
{
    // Index -3 has to give the first tab. The lambda joins the product's runs, which are of a
    // different type from ExpectedRun.
    EXPECT_EQ (joined (expectedGuide()), [] { juce::String s; for (auto& r : dune::help::makeTabRuns (-3)) s << r.text; return s; }());
    // Index 99 has to give the last tab, which is told from the others by its number of runs.
    EXPECT_EQ (dune::help::makeTabRuns (99).size(), expectedAbout().size());
    EXPECT_EQ (dune::help::tabCaption (-1), "GUIDE");
    EXPECT_EQ (dune::help::tabCaption (4), "ABOUT");
}

TEST (HelpContent, RecipesNameFactoryPresets)
{
    const auto text = joined (expectedRecipes());

    for (const auto* preset : { "Strong Pump", "Hard Club Duck", "Subtle Pump" })
        EXPECT_TRUE (text.contains (juce::String ("Preset: ") + preset + "\n")) << preset;
}

TEST (HelpContent, ColoursAndFontsFollowTheRoles)
{
    // A colour chosen to differ from the palette's accent. Only the accent role may return it; the
    // others have to ignore the argument.
    const auto custom = juce::Colour (0xff123456);
    EXPECT_EQ (dune::help::colourFor (RunColour::accent, custom), custom);
    EXPECT_EQ (dune::help::colourFor (RunColour::text, custom), Palette::textPrimary);
    EXPECT_EQ (dune::help::colourFor (RunColour::muted, custom), Palette::textSecondary);
    EXPECT_EQ (dune::help::colourFor (RunColour::inputCyan, custom), Palette::input);
    EXPECT_EQ (dune::help::colourFor (RunColour::outputWhite, custom), Palette::output);

    for (bool bold : { true, false })
    {
        const auto font = dune::help::fontFor ({ "x", RunColour::text, 13.5f, bold });
        EXPECT_EQ (font.getHeight(), 13.5f);
        // Comparing the typeface pointers shows that the font uses the very object embedded in the
        // plug-in, which a matching name would not prove.
        EXPECT_EQ (font.getTypefacePtr(), embervault::gui::embeddedTypeface (bold)) << "Dune's own typeface, not the system's";
        // The regular weight of this typeface calls its style "Book".
        EXPECT_EQ (font.getTypefaceStyle(), bold ? "Bold" : "Book");
        EXPECT_EQ (font.getStyleFlags(), bold ? juce::Font::bold : juce::Font::plain)
            << "the style name alone makes it bold";
    }
}

// ---------------------------------------------------------------------------------------------
// What the overlay really wrote into its text area

class WrittenText : public ::testing::Test
{
protected:
    dune::HelpOverlay overlay { Palette::accent };
    // The reference is taken from the overlay, so it has to be declared after it: members are
    // initialised in the order of their declaration.
    juce::TextEditor& content = helptest::contentOf (overlay);

    WrittenText() { overlay.setBounds (0, 0, 900, 716); }
};

TEST_F (WrittenText, TextAreaHoldsTheRunsOfTheSelectedTab)
{
    // After all four tabs in turn the list goes back to earlier ones, so text left over from a
    // longer or shorter tab would show up as a difference.
    for (int tab : { 0, 1, 2, 3, 1, 0 })
    {
        overlay.selectTab (tab);
        EXPECT_EQ (content.getText(), joined (expectedRuns (tab))) << captions[tab];
        EXPECT_EQ (content.getTitle(), juce::String (captions[tab]) + " help content");
        // Writing text normally leaves the caret behind it. At 0 the tab starts from its first
        // line.
        EXPECT_EQ (content.getCaretPosition(), 0);
        EXPECT_TRUE (content.isReadOnly());
        EXPECT_FALSE (content.isCaretVisible());
        EXPECT_TRUE (content.isMultiLine());
        EXPECT_TRUE (content.isPopupMenuEnabled() == false);
        EXPECT_TRUE (content.areScrollbarsShown());
    }
}

TEST_F (WrittenText, TextAreaIsTransparentSoThePanelShows)
{
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        EXPECT_EQ (content.findColour (id).getAlpha(), 0) << id;
}

/** Renders the text area four times enlarged, tall enough to show every line, so that glyph
    stems cover whole pixels and show their colour undiluted. */
class RenderedText : public WrittenText
{
protected:
    // The factor between text-area pixels and pixels of the image. strongestInk multiplies its
    // area by it.
    static constexpr float scale = 4.0f;
    juce::Image image;

    // The tab stays selected afterwards, so text bounds asked of content describe the same layout
    // as the image. The panel colour is used as the background because strongestInk measures its
    // distances from it.
    void renderTab (int tab)
    {
        overlay.selectTab (tab);
        content.setSize (content.getWidth(), 1400); // the same wrapping width, no scrolling
        image = testsupport::render (content, Palette::panel, scale);
    }

    /** The pixel inside `area` (text-area pixels) that differs most from the panel colour. */
    juce::Colour strongestInk (juce::Rectangle<int> area) const
    {
        // An area 10 pixels wide covers 40 in the image. Clipping it to the image keeps getPixelAt
        // within bounds.
        const auto scaled = (area.toFloat() * scale).toNearestInt().getIntersection (image.getBounds());
        juce::Colour strongest = Palette::panel;
        // Starting below zero lets the first pixel count even if it equals the panel colour. An
        // empty area returns the panel colour itself.
        int bestDistance = -1;

        for (int y = scaled.getY(); y < scaled.getBottom(); ++y)
        {
            for (int x = scaled.getX(); x < scaled.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The sum of the three channel differences. The channels are 8-bit values that are
                // promoted to int before the subtraction, so a darker pixel does not wrap around.
                const auto distance = std::abs (p.getRed() - Palette::panel.getRed())
                                    + std::abs (p.getGreen() - Palette::panel.getGreen())
                                    + std::abs (p.getBlue() - Palette::panel.getBlue());
                if (distance > bestDistance)
                {
                    bestDistance = distance;
                    strongest = p;
                }
            }
        }

        return strongest;
    }
};

TEST_F (RenderedText, EveryRunShowsInItsColourAndFont)
{
    int segmentsMeasured = 0;

    for (int tab = 0; tab < 4; ++tab)
    {
        renderTab (tab);
        // The position of the current run in the whole text, which is how getTextBounds addresses
        // characters.
        int start = 0;

        for (const auto& run : expectedRuns (tab))
        {
            // Each line of a run on its own; a line that word-wraps is checked for colour only.
            for (int from = 0; from < run.text.length();)
            {
                // A run without a further break, such as "Cyan", gives -1 and is taken to its end.
                auto to = run.text.indexOfChar (from, '\n');
                to = to < 0 ? run.text.length() : to;
                const auto line = run.text.substring (from, to);
                const auto range = juce::Range<int> (start + from, start + to);
                // This steps over the break. For "CORE\n", to is 4 and from becomes 5, the length
                // of the run, which ends the loop. Without a break, from passes the length and
                // ends it as well.
                from = to + 1;

                // Empty lines, such as the one made by the second break in "Done.\n\n", have no
                // glyphs to measure.
                if (line.trim().isEmpty())
                    continue;

                const auto where = std::string (captions[tab]) + ": \"" + line.toStdString() + "\"";
                const auto rects = content.getTextBounds (range);
                ASSERT_FALSE (rects.isEmpty()) << where;

                // The text area reports one box per word; join them per text line.
                std::map<int, juce::Rectangle<int>> lines;

                // The boxes are keyed by their top edge. Looking up a new key creates an empty
                // rectangle, so an empty entry means that this box is the first of its line;
                // joining with it instead could stretch the result to the origin.
                for (const auto& rect : rects)
                    lines[rect.getY()] = lines[rect.getY()].isEmpty() ? rect : lines[rect.getY()].getUnion (rect);

                for (const auto& [y, lineBox] : lines)
                {
                    if (lineBox.getWidth() < 6)
                        continue; // a lone space left at the end of a wrapped line

                    // A pixel of margin on each side keeps neighbouring runs' glyphs and the descenders of the
                    // line above out.
                    const auto ink = strongestInk (lineBox.reduced (1, 1));
                    // The small tolerance allows for rounding when the text is drawn. If no glyph
                    // was drawn in the box, the panel colour comes back and the check fails.
                    EXPECT_TRUE (testsupport::closeColours (ink, expectedColour (run.colour), 3))
                        << where << " drawn in " << testsupport::describe (ink) << " box " << lineBox.toString()
                        << " rects " << [&] { juce::String all; for (auto r : rects) all << r.toString() << " | "; return all; }();
                }

                // A wrapped line is left out because its width depends on where it broke, not on
                // the font alone.
                if (lines.size() == 1)
                {
                    // Laid out on one line: its width is the width of the run's font.
                    const auto measured = (float) lines.begin()->second.getWidth();
                    const auto expected = expectedFont (run).getStringWidthFloat (line);
                    // The boxes are whole pixels while the font's width is a fraction, so they may
                    // differ a little. The next test shows that a wrong weight differs by more
                    // than this tolerance.
                    EXPECT_NEAR (measured, expected, 2.5f) << where;
                    ++segmentsMeasured;
                }
            }

            // The full length is added, breaks included, to keep start in step with the joined
            // text.
            start += run.text.length();
        }
    }

    // Wrapped lines skip the width check silently, so this makes sure that enough lines were
    // really measured.
    EXPECT_GT (segmentsMeasured, 80) << "most runs sit on one line";
}

TEST_F (RenderedText, FontWidthsTellWeightsAndHeightsApart)
{
    // The width check above can tell the documented fonts apart on the runs that matter:
    // the coloured words of the guide and the control names.
    renderTab (0);
    const auto written = content.getText();

    struct Probe { const char* word; float height; bool bold; };
    for (const auto& probe : { Probe { "orange band", 13.0f, true }, Probe { "1   PLAY", 13.5f, true },
                               Probe { "Zero-setup ducking.", 17.0f, true }, Probe { "The display is a control", 12.5f, true } })
    {
        const auto index = written.indexOf (probe.word);
        // indexOf gives -1 for a missing word, which must not go into the range below.
        ASSERT_GE (index, 0) << probe.word;
        // strlen counts bytes, which equals the number of characters here because every probe is
        // plain ASCII.
        const auto measured = (float) content.getTextBounds ({ index, index + (int) strlen (probe.word) })
                                          .getBounds().getWidth();

        const ExpectedRun right { probe.word, RunColour::text, probe.height, probe.bold };
        const ExpectedRun otherWeight { probe.word, RunColour::text, probe.height, ! probe.bold };
        EXPECT_NEAR (measured, expectedFont (right).getStringWidthFloat (probe.word), 2.5f) << probe.word;
        // The other weight has to be more than 3 px off, which is beyond the 2.5 px allowed above.
        // A word drawn in the wrong weight therefore cannot pass the width check of the previous
        // test.
        EXPECT_GT (std::abs (measured - expectedFont (otherWeight).getStringWidthFloat (probe.word)), 3.0f) << probe.word;
    }
}

TEST_F (RenderedText, SpacerLinesAreSevenPixelsHigh)
{
    // A spacer is a line of its own; the gap it leaves between the text above and below is its
    // height (an empty line at the body's 13 px would leave 13).
    for (int tab : { 1, 2 })
    {
        renderTab (tab);
        int start = 0;
        int spacers = 0;

        for (const auto& run : expectedRuns (tab))
        {
            // Both conditions are needed: they pick out the runs that consist of one break at 7 px
            // and nothing else.
            if (run.text == "\n" && run.height == 7.0f)
            {
                // The character at start - 1 is the break that ends the line above, so start - 2
                // is that line's last visible one. The spacer itself is at start, and the line
                // below begins at start + 1.
                const auto above = content.getTextBounds ({ start - 2, start - 1 }).getBounds();
                const auto below = content.getTextBounds ({ start + 1, start + 2 }).getBounds();
                const auto gap = below.getY() - above.getBottom();
                // One pixel either way allows for text boxes rounded to whole pixels. An empty
                // line at 13 px would fall outside.
                EXPECT_GE (gap, 6) << captions[tab] << " spacer at " << start;
                EXPECT_LE (gap, 8) << captions[tab] << " spacer at " << start;
                ++spacers;
            }

            start += run.text.length();
        }

        // Without this count the test would pass even if no spacer had been found. It has to
        // follow the tables when a section or a recipe is added.
        EXPECT_EQ (spacers, tab == 1 ? 3 : 5);
    }
}

// ---------------------------------------------------------------------------------------------
// Accessibility

TEST (HelpOverlayAccessibility, TitlesDescriptionsAndIdentifiers)
{
    dune::HelpOverlay overlay (Palette::accent);
    overlay.setBounds (0, 0, 900, 716);

    EXPECT_EQ (overlay.getComponentID(), "help.overlay");
    EXPECT_EQ (overlay.getTitle(), "Dune help and product information");
    EXPECT_TRUE (overlay.isKeyboardFocusContainer());
    EXPECT_TRUE (overlay.getWantsKeyboardFocus());

    auto& content = helptest::contentOf (overlay);
    EXPECT_EQ (content.getTitle(), "GUIDE help content");
    // Keyboard focus goes through the tabs at 1, the text at 2, the website button at 3 and CLOSE
    // at 4.
    EXPECT_EQ (content.getExplicitFocusOrder(), 2);

    const juce::String keyboardHelp = "Use Left/Right arrows to switch sections, Home/End for first/last. Escape closes help.";
    // Neighbouring tabs are joined edge to edge, so the two outer ones stay unconnected on their
    // outer side.
    const int edges[] { juce::Button::ConnectedOnRight,
                        juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                        juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                        juce::Button::ConnectedOnLeft };

    for (int i = 0; i < 4; ++i)
    {
        auto& tab = helptest::tabButton (overlay, i);
        EXPECT_EQ (tab.getComponentID(), "help.tab." + juce::String (i));
        EXPECT_EQ (tab.getButtonText(), captions[i]);
        EXPECT_EQ (tab.getTitle(), juce::String (captions[i]) + " help tab");
        EXPECT_EQ (tab.getDescription(), keyboardHelp);
        EXPECT_EQ (tab.getExplicitFocusOrder(), 1);
        // All four tabs carry the same group id, which is what makes JUCE switch the others off
        // when one is switched on.
        EXPECT_EQ (tab.getRadioGroupId(), 1612);
        // JUCE's radio groups act on the toggle state, so a click has to change it.
        EXPECT_TRUE (tab.getClickingTogglesState());
        EXPECT_EQ (tab.getConnectedEdgeFlags(), edges[i]) << captions[i];
        EXPECT_EQ (tab.findColour (juce::TextButton::buttonColourId), Palette::surface);
        // The cast selects the withAlpha overload that takes 0 to 255. As a float the alpha would
        // be read on a scale from 0 to 1. 76 of 255 is about 30 % opacity.
        EXPECT_EQ (tab.findColour (juce::TextButton::buttonOnColourId), Palette::accent.withAlpha ((juce::uint8) 76));
        EXPECT_EQ (tab.findColour (juce::TextButton::textColourOffId), Palette::textSecondary);
        EXPECT_EQ (tab.findColour (juce::TextButton::textColourOnId), Palette::textPrimary);

    }

    auto* website = helptest::findById (overlay, "help.website");
    ASSERT_NE (website, nullptr);
    EXPECT_EQ (website->getTitle(), "Open Quillbourne website in your browser");
    EXPECT_EQ (website->getExplicitFocusOrder(), 3);
    EXPECT_EQ (website->findColour (juce::TextButton::buttonColourId), Palette::surface);
    EXPECT_EQ (website->findColour (juce::TextButton::textColourOffId), Palette::textSecondary);

    auto* close = helptest::findButton (overlay, "CLOSE");
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getExplicitFocusOrder(), 4);
    // The same accent, slightly fainter than on a selected tab: 71 of 255 is about 28 %.
    EXPECT_EQ (close->findColour (juce::TextButton::buttonColourId), Palette::accent.withAlpha ((juce::uint8) 71));
    EXPECT_EQ (close->findColour (juce::TextButton::textColourOffId), Palette::textPrimary);
}

TEST_F (OpenOverlay, AssistiveTechnologySeesTheTabsAsOneRadioGroup)
{
    // Accessibility handlers exist only for components in a window.
    const juce::String keyboardHelp = "Use Left/Right arrows to switch sections, Home/End for first/last. Escape closes help.";

    for (int i = 0; i < 4; ++i)
    {
        auto* handler = helptest::tabButton (overlay, i).getAccessibilityHandler();
        // The handler is dereferenced right below, so a missing one has to end the test.
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getTitle(), juce::String (captions[i]) + " help tab");
        EXPECT_EQ (handler->getDescription(), keyboardHelp);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::radioButton);
        // The overlay opens on GUIDE, so only the first tab may be reported as checked.
        EXPECT_EQ (handler->getCurrentState().isChecked(), i == 0) << captions[i];
    }

    auto* overlayHandler = overlay.getAccessibilityHandler();
    ASSERT_NE (overlayHandler, nullptr);
    EXPECT_EQ (overlayHandler->getTitle(), "Dune help and product information");

    auto* textHandler = helptest::contentOf (overlay).getAccessibilityHandler();
    ASSERT_NE (textHandler, nullptr);
    EXPECT_EQ (textHandler->getTitle(), "GUIDE help content");
    ASSERT_NE (textHandler->getTextInterface(), nullptr);
    EXPECT_TRUE (textHandler->getTextInterface()->isReadOnly());
    // Assistive technology gets the whole text of the tab, including lines that would have to be
    // scrolled into view.
    EXPECT_EQ (textHandler->getTextInterface()->getAllText(), joined (expectedGuide()));
}

TEST (HelpOverlayAccessibility, OverlayUsesTheAccentItIsGiven)
{
    // Any colour other than the palette's accent will do; an overlay that ignored its argument
    // would then give a different button colour.
    const auto violet = juce::Colour (0xff8040c0);
    dune::HelpOverlay overlay (violet);
    EXPECT_EQ (helptest::tabButton (overlay, 2).findColour (juce::TextButton::buttonOnColourId), violet.withAlpha ((juce::uint8) 76));
}
} // namespace
