/*
 * Builds the text of the help tabs as lists of styled runs, each a piece of text with a colour
 * role, a height and a weight. makeTabRuns picks one of four builders by tab index, and the
 * builders append runs in reading order through the add overloads. Line breaks are newlines inside
 * the texts, so a run without one continues on the same line. colourFor and fontFor later turn a
 * run's role and weight into a real colour and font, which keeps the builders independent of the
 * current accent colour.
 */
#include "HelpContent.h"

#include "ControlTable.h"
#include "ControlTexts.h"

#include "gui/Fonts.h"
#include "gui/Palette.h"
#include "release/ReleaseSettings.h"

namespace dune::help
{
namespace
{
namespace Palette = embervault::gui::Palette;

using Runs = std::vector<StyledRun>;

// Short names for the arguments of add, so the long lists of calls below stay readable.
constexpr auto accent = RunColour::accent;
constexpr auto text = RunColour::text;
constexpr auto muted = RunColour::muted;
constexpr bool bold = true;
constexpr bool regular = false;

// The bullet and the em dash are not ASCII; the literals below are UTF-8.
const char* const bulletAndSpaces = "\xe2\x80\xa2  ";
const char* const spacedEmDash = " \xe2\x80\x94 ";

// String literals pick this overload, since const char* matches it without a conversion to
// juce::String. It decodes UTF-8, which the bullet needs: the String constructor for a plain char
// pointer expects ASCII.
void add (Runs& runs, const char* utf8Text, RunColour colour, float height, bool isBold)
{
    runs.push_back ({ juce::String::fromUTF8 (utf8Text), colour, height, isBold });
}

// For texts already joined into a juce::String, which need no decoding.
void add (Runs& runs, const juce::String& runText, RunColour colour, float height, bool isBold)
{
    runs.push_back ({ runText, colour, height, isBold });
}

// "•  Name — what it does", one line per control.
void addControlLine (Runs& runs, const char* name, const char* description)
{
    add (runs, bulletAndSpaces, muted, 13.0f, regular);
    add (runs, name, text, 13.0f, bold);
    // The dash is decoded here because it is joined with other text before add sees it. The
    // newline belongs to this last run, so the three runs form one line.
    add (runs, juce::String::fromUTF8 (spacedEmDash) + description + "\n", muted, 13.0f, regular);
}

// A recipe: title, one paragraph, the preset to load (if any) and a short spacer line.
void addRecipe (Runs& runs, const char* title, const char* body, const char* preset)
{
    // Title and body go through String's plain constructor here, so they have to stay ASCII.
    add (runs, juce::String (title) + "\n", accent, 12.5f, bold);
    add (runs, juce::String (body) + "\n", text, 13.0f, regular);

    // A null preset leaves out the whole line, label included.
    if (preset != nullptr)
    {
        add (runs, "Preset: ", muted, 12.5f, regular);
        add (runs, juce::String (preset) + "\n", text, 12.5f, bold);
    }

    // A newline at height 7 makes a smaller gap than an empty line of body text would.
    add (runs, "\n", text, 7.0f, regular);
}

Runs makeGuide()
{
    Runs runs;
    add (runs, "Zero-setup ducking.\n", accent, 17.0f, bold);
    add (runs, "Drop it on a track. Press play. Turn Amount. Done.\n\n", muted, 13.0f, regular);
    add (runs, "1   PLAY\n", accent, 13.5f, bold);
    add (runs, "Insert Dune on the track you want to duck. Use Host Sync to follow the project grid; "
               "no sidechain routing is needed.\n\n", text, 13.0f, regular);
    add (runs, "2   TURN AMOUNT\n", accent, 13.5f, bold);
    // A sentence with coloured words is split over several runs. Nothing inserts spaces between
    // runs, so they have to be part of the texts, as at the end of this one.
    add (runs, "Turn until it grooves. ", text, 13.0f, regular);
    // The word is drawn in the colour it names: colourFor maps this role to Palette::input and the
    // one for "white" to Palette::output.
    add (runs, "Cyan", RunColour::inputCyan, 13.0f, bold);
    add (runs, " is what comes in, ", text, 13.0f, regular);
    add (runs, "white", RunColour::outputWhite, 13.0f, bold);
    add (runs, " is what leaves. The ", text, 13.0f, regular);
    add (runs, "orange band", accent, 13.0f, bold);
    add (runs, " between them is the space you just made.\n\n", text, 13.0f, regular);
    add (runs, "3   SHAPE IF NEEDED\n", accent, 13.5f, bold);
    add (runs, "Length sets the cycle, Curve shapes the recovery, Groove shifts the timing. "
               "Mix blends in the dry signal.\n\n", text, 13.0f, regular);
    add (runs, "GOOD TO KNOW\n", accent, 12.0f, bold);
    // Written out by hand because addControlLine would put an em dash after the bold part and use
    // height 13 instead of 12.5.
    add (runs, bulletAndSpaces, muted, 12.5f, regular);
    add (runs, "The display is a control", text, 12.5f, bold);
    add (runs, ": drag up or down on the duck lane to set Amount; grab the rail below it for timing.\n",
         muted, 12.5f, regular);
    add (runs, bulletAndSpaces, muted, 12.5f, regular);
    add (runs, "Hold SHIFT or ALT / Option", text, 12.5f, bold);
    add (runs, " over a control for a short explanation.\n", muted, 12.5f, regular);
    add (runs, bulletAndSpaces, muted, 12.5f, regular);
    add (runs, "Compare by ear", text, 12.5f, bold);
    add (runs, ": use Bypass to compare and Delta to hear the removed signal.\n", muted, 12.5f, regular);
    return runs;
}

struct ControlLine
{
    // Pointers, not copies: the strings must stay alive until add has copied them into the runs.
    const char* name;
    const char* description;
};

struct ControlGroup
{
    const char* heading;
    std::vector<ControlLine> lines;
};

/** The knobs' and switches' lines of one group, in the control table's order. */
std::vector<ControlLine> linesOf (HelpGroup group)
{
    std::vector<ControlLine> lines;

    // Rows without a help name are left out. A new named row in one of the groups that
    // makeControls asks for therefore appears in the help without a change here.
    for (const auto& row : controlTable())
        if (row.help.group == group && row.help.name != nullptr)
            lines.push_back ({ row.help.name, row.help.text });

    return lines;
}

Runs makeControls()
{
    // The first three groups come from the control table. The trigger lines are listed by hand, so
    // a new trigger mode needs its own line here.
    const std::vector<ControlGroup> groups {
        { "CORE\n", linesOf (HelpGroup::core) },
        { "LISTEN\n", linesOf (HelpGroup::listen) },
        { "ADVANCED\n", linesOf (HelpGroup::advanced) },
        { "TRIGGER\n", { { "Host Sync", ControlTexts::hostSyncHelp },
                         { "MIDI", ControlTexts::midiHelp } } }
    };

    Runs runs;

    for (size_t g = 0; g < groups.size(); ++g)
    {
        // The spacer goes before every group except the first, so the tab does not open with a
        // gap.
        if (g > 0)
            add (runs, "\n", muted, 7.0f, regular);

        add (runs, groups[g].heading, accent, 12.0f, bold);

        for (const auto& line : groups[g].lines)
            addControlLine (runs, line.name, line.description);
    }

    add (runs, "\nHold ", muted, 12.5f, regular);
    add (runs, "SHIFT or ALT / Option", text, 12.5f, bold);
    add (runs, " over any control to see its line again - right where you need it.\n", muted, 12.5f, regular);
    return runs;
}

Runs makeRecipes()
{
    Runs runs;
    add (runs, "Start points\n", accent, 17.0f, bold);
    add (runs, "Choose a starting point. Where listed, load the preset, then adjust Amount.\n\n",
         muted, 13.0f, regular);

    // Preset names are plain text for the reader and are not looked up here, so renaming a preset
    // means changing its recipe too.
    addRecipe (runs, "BASS THAT MOVES WITH THE KICK",
               "Put Dune on the bass. Raise Focus, then adjust Focus Freq to choose which lows move.",
               "Strong Pump");
    addRecipe (runs, "CLASSIC PUMPING PADS",
               "On pads or chords: deep Amount, hard Curve - the whole club move.",
               "Hard Club Duck");
    addRecipe (runs, "GLUE, NOT PUMP",
               "On a music bus: low Amount, Auto-Gain on. You hear the groove tighten, not the effect.",
               "Subtle Pump");
    addRecipe (runs, "ON-BEAT GATE",
               "Turn on INVERT: Dune becomes a gate that opens on every beat - instant bounce for stabs and pads.",
               nullptr);
    addRecipe (runs, "FOLLOW MIDI NOTES",
               "Set Trigger to MIDI and send Dune notes: each note fires one duck. "
               "Duck FX returns or vocals exactly where you want.",
               nullptr);

    add (runs, "Every preset in the header is a working start point, not a demo.\n", muted, 12.5f, regular);
    return runs;
}

Runs makeAbout()
{
    namespace release = quillbourne::release;

    // The imprint's lines are build-time settings; one left empty by the build is left out
    // rather than shown as a blank gap in the address.
    juce::StringArray imprintLines { release::imprintPublisher(), release::imprintResponsiblePerson(),
                                     release::imprintAddressLine1(), release::imprintAddressLine2() };
    // By default this drops lines holding only whitespace as well. If the second of the four is
    // empty, three remain, and joinIntoString puts breaks only between those.
    imprintLines.removeEmptyStrings();

    Runs runs;
    add (runs, "PUBLISHER / ANBIETER\n", accent, 12.0f, bold);
    add (runs, imprintLines.joinIntoString ("\n") + "\n\n", text, 13.0f, regular);
    add (runs, "CREDITS\n", accent, 12.0f, bold);

    // Each notice is tested on its own; an empty one adds neither text nor a newline.
    for (const auto& credit : { release::rightsNotice(), release::artworkCredit() })
        if (credit.isNotEmpty())
            add (runs, credit + "\n", muted, 12.0f, regular);

    return runs;
}
} // namespace

juce::String tabCaption (int tab)
{
    // The order must agree with the tab constants used in makeTabRuns and with the indices passed
    // to showHelp, such as 3 for the About entry of the menu.
    static const char* const captions[numTabs] { "GUIDE", "CONTROLS", "RECIPES", "ABOUT" };
    // The clamp keeps the index inside the array: -1 gives "GUIDE".
    return captions[juce::jlimit (0, numTabs - 1, tab)];
}

std::vector<StyledRun> makeTabRuns (int tab)
{
    // The same clamp as in tabCaption, so an out-of-range index still gets a caption and a text
    // that belong together. About is the default case, so every path returns a list.
    switch (juce::jlimit (0, numTabs - 1, tab))
    {
        case guideTab:    return makeGuide();
        case controlsTab: return makeControls();
        case recipesTab:  return makeRecipes();
        default:          return makeAbout();
    }
}

// The accent comes from the caller, while the other roles are fixed palette colours.
juce::Colour colourFor (RunColour colour, juce::Colour accentColour)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when RunColour gains one.
    switch (colour)
    {
        case RunColour::accent:      return accentColour;
        case RunColour::text:        return Palette::textPrimary;
        case RunColour::muted:       return Palette::textSecondary;
        case RunColour::inputCyan:   return Palette::input;
        case RunColour::outputWhite: return Palette::output;
    }

    // Reached only by a value outside the listed roles, which is then shown as ordinary text.
    return Palette::textPrimary;
}

juce::Font fontFor (const StyledRun& run)
{
    using embervault::gui::FontStyle;
    // Only the weight is translated; the height is passed on exactly as the builders set it.
    return embervault::gui::makeFont (run.height, run.bold ? FontStyle::bold : FontStyle::regular);
}
} // namespace dune::help
