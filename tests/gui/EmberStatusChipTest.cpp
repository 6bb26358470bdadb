/*
 * Checks a small status display that holds a text and a colour, both set through one call. The
 * tests cover its initial status, the repaint requests, and the painted dot. A repaint is due when
 * either value differs from the stored one, so repeating a status costs nothing.
 */
#include "support/ComponentImages.h"

#include <gtest/gtest.h>

#include "gui/EmberStatusChip.h"
#include "gui/Palette.h"

using embervault::gui::EmberStatusChip;
namespace Palette = embervault::gui::Palette;

namespace
{
TEST (EmberStatusChip, StartsSafe)
{
    EmberStatusChip chip;
    EXPECT_EQ (chip.getText(), "SAFE");
    EXPECT_EQ (chip.getColour(), Palette::safe);
}

TEST (EmberStatusChip, RepaintsOnlyWhenTextOrColourChanges)
{
    EmberStatusChip chip;
    chip.setBounds (0, 0, 154, 20);
    auto& repaints = testsupport::watchRepaints (chip);

    // Equals the initial status, so even the first call must not repaint.
    chip.setStatus ("SAFE", Palette::safe);
    EXPECT_EQ (repaints.count, 0);

    chip.setStatus ("HOST SYNC", Palette::accent);
    EXPECT_EQ (repaints.count, 1);
    chip.setStatus ("HOST SYNC", Palette::accent);
    EXPECT_EQ (repaints.count, 1);

    chip.setStatus ("HOST SYNC", Palette::midi);
    EXPECT_EQ (repaints.count, 2) << "a colour change alone repaints";
    chip.setStatus ("MIDI TRIG", Palette::midi);
    EXPECT_EQ (repaints.count, 3) << "a text change alone repaints";
    EXPECT_EQ (chip.getText(), "MIDI TRIG");
}

// The dot at the left shows the status colour.
TEST (EmberStatusChip, DotShowsTheStatusColour)
{
    EmberStatusChip chip;
    chip.setBounds (0, 0, 154, 20);

    // One chip takes three colours in turn, so a dot still painted in an earlier colour would be
    // caught.
    for (auto colour : { Palette::alert, Palette::caution, Palette::accent })
    {
        chip.setStatus ("STATUS", colour);
        // The dot spans 6.5 to 13.5 both ways, so this pixel lies well inside it.
        const auto dot = testsupport::render (chip, Palette::panel).getPixelAt (9, 9);   // centre (10, 10), 7 px wide
        EXPECT_TRUE (testsupport::closeColours (dot, colour)) << testsupport::describe (dot);
    }
}
} // namespace
