/*
 * Checks the overlay's geometry, painting, mouse handling and scrolling. The layout and paint
 * tests need no window: they give an overlay its bounds, then compare child bounds or rendered
 * pixels with worked-out numbers. The mouse and scrolling tests use the fixture's open window,
 * since clicks and wheel turns are sent through it. The numbers share one scheme: a centred panel
 * of at most 664 x 532 that keeps margins of 32 at the sides and 28 above and below, with an inner
 * area 26 in from its sides and 22 in from its top and bottom.
 */
#include "HelpOverlayFixture.h"

#include "editor/BrandLogo.h"
#include "release/AboutActions.h"
#include "release/ReleaseSettings.h"
#include "release/UrlLauncher.h"

using helptest::OpenOverlay;
using juce::Rectangle;

namespace
{
// Picks the action panel by type among the direct children. Returning the overlay after the
// assertion only gives the function a valid reference to return.
juce::Component& aboutPanel (dune::HelpOverlay& overlay)
{
    for (auto* child : overlay.getChildren())
        if (auto* panel = dynamic_cast<quillbourne::release::AboutActions*> (child))
            return *panel;

    jassertfalse;
    return overlay;
}

// Null is a meaningful answer here: an overlay built without a logo has no such child.
dune::BrandLogo* logoOf (dune::HelpOverlay& overlay)
{
    for (auto* child : overlay.getChildren())
        if (auto* logo = dynamic_cast<dune::BrandLogo*> (child))
            return logo;

    return nullptr;
}

// A solid white mark that serves as logo or watermark, depending on the constructor argument it is
// passed as: the second is the logo, the third the watermark.
std::unique_ptr<juce::Drawable> square()
{
    auto picture = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    picture->setPath (path);
    picture->setFill (juce::Colours::white);
    return picture;
}

juce::Component& websiteOf (dune::HelpOverlay& overlay) { return *helptest::findById (overlay, "help.website"); }
juce::Button& closeOf (dune::HelpOverlay& overlay) { return *helptest::findButton (overlay, "CLOSE"); }

TEST (HelpOverlayLayout, DefaultCanvasPlacesPanelTabsButtonsAndText)
{
    dune::HelpOverlay overlay (helptest::Palette::accent);
    overlay.setBounds (0, 0, 900, 716);

    // Centred at full size: x = (900 - 664) / 2 = 118 and y = (716 - 532) / 2 = 92.
    EXPECT_EQ (overlay.getPanelBounds(), (Rectangle<float> (118.0f, 92.0f, 664.0f, 532.0f)));

    // The inner area starts at 118 + 26 = 144 and 92 + 22 = 114, and its width of 664 - 2 * 26 =
    // 612 gives each of the four tabs 153.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (helptest::tabButton (overlay, i).getBounds(), (Rectangle<int> (144 + 153 * i, 114, 153, 30))) << i;

    // CLOSE ends at the inner area's corner: 660 + 96 = 756 across and 568 + 34 = 602 down. The
    // website button ends at 652, 8 to its left.
    EXPECT_EQ (closeOf (overlay).getBounds(), (Rectangle<int> (660, 568, 96, 34)));
    EXPECT_EQ (websiteOf (overlay).getBounds(), (Rectangle<int> (492, 568, 160, 34)));
    // The text starts 14 below the tab row, which ends at 144, and stops 10 above the buttons at
    // 568, so its height is 558 - 158 = 400.
    EXPECT_EQ (helptest::contentOf (overlay).getBounds(), (Rectangle<int> (144, 158, 612, 400)));
    EXPECT_TRUE (websiteOf (overlay).isVisible());
    EXPECT_FALSE (aboutPanel (overlay).isVisible());
    ASSERT_NE (logoOf (overlay), nullptr);
    EXPECT_FALSE (logoOf (overlay)->isVisible());
}

TEST (HelpOverlayLayout, OpenAdvancedCanvasCentresThePanel)
{
    dune::HelpOverlay overlay (helptest::Palette::accent);
    overlay.setBounds (0, 0, 900, 852);

    // The canvas is 136 taller than the default one and the panel is already at its full height,
    // so everything just moves down by half of that, 68: the panel from 92 to 160, the text from
    // 158 to 226.
    EXPECT_EQ (overlay.getPanelBounds(), (Rectangle<float> (118.0f, 160.0f, 664.0f, 532.0f)));
    EXPECT_EQ (helptest::contentOf (overlay).getBounds(), (Rectangle<int> (144, 226, 612, 400)));
}

TEST (HelpOverlayLayout, TextFillsTheAreaOnTheFirstThreeTabs)
{
    dune::HelpOverlay overlay (helptest::Palette::accent);
    overlay.setBounds (0, 0, 900, 716);

    for (int tab : { 0, 1, 2 })
    {
        overlay.selectTab (tab);
        EXPECT_EQ (helptest::contentOf (overlay).getBounds(), (Rectangle<int> (144, 158, 612, 400))) << tab;
        EXPECT_TRUE (websiteOf (overlay).isVisible());
        EXPECT_FALSE (aboutPanel (overlay).isVisible());
        EXPECT_FALSE (logoOf (overlay)->isVisible());
    }
}

TEST (HelpOverlayLayout, AboutStacksLogoActionsAndText)
{
    dune::HelpOverlay overlay (helptest::Palette::accent);
    overlay.setBounds (0, 0, 900, 716);
    // The tab changes after the bounds were set, so selectTab has to lay the parts out again by
    // itself.
    overlay.selectTab (3);

    EXPECT_FALSE (websiteOf (overlay).isVisible());
    ASSERT_NE (logoOf (overlay), nullptr);
    EXPECT_TRUE (logoOf (overlay)->isVisible());
    EXPECT_TRUE (aboutPanel (overlay).isVisible());
    // From the top: the logo ends at 158 + 34 = 192, a gap of 10 puts the actions at 202, and the
    // text follows directly at 202 + 132 = 334. It still ends at 558, as on the other tabs.
    EXPECT_EQ (logoOf (overlay)->getBounds(), (Rectangle<int> (144, 158, 216, 34)));
    EXPECT_EQ (aboutPanel (overlay).getBounds(), (Rectangle<int> (144, 202, 612, 132)));
    EXPECT_EQ (helptest::contentOf (overlay).getBounds(), (Rectangle<int> (144, 334, 612, 224)));
    EXPECT_EQ (closeOf (overlay).getBounds(), (Rectangle<int> (660, 568, 96, 34)));

    const auto placement = logoOf (overlay)->getPlacement();
    EXPECT_EQ (placement.getFlags(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    // Both flags start as true, so a false can only come from the logo. A click on it then goes to
    // what lies behind.
    bool logoTakesClicks = true, logoChildrenTakeClicks = true;
    logoOf (overlay)->getInterceptsMouseClicks (logoTakesClicks, logoChildrenTakeClicks);
    EXPECT_FALSE (logoTakesClicks);
}

TEST (HelpOverlayLayout, AboutWithoutALogoMovesTheActionsUp)
{
    dune::HelpOverlay overlay (helptest::Palette::accent, nullptr, square());
    overlay.setBounds (0, 0, 900, 716);
    overlay.selectTab (3);

    EXPECT_FALSE (overlay.hasLogo());
    EXPECT_EQ (logoOf (overlay), nullptr);
    // The actions take the logo's place, which frees its 34 and the gap of 10: the text starts at
    // 290 instead of 334 and grows from 224 to 268.
    EXPECT_EQ (aboutPanel (overlay).getBounds(), (Rectangle<int> (144, 158, 612, 132)));
    EXPECT_EQ (helptest::contentOf (overlay).getBounds(), (Rectangle<int> (144, 290, 612, 268)));
}

TEST (HelpOverlayLayout, NarrowAboutKeepsTheLogoInsideTheArea)
{
    dune::HelpOverlay overlay (helptest::Palette::accent, square(), nullptr);
    // Narrow enough that the inner area is smaller than the logo's usual width of 216, so the logo
    // has to shrink with it.
    overlay.setBounds (0, 0, 250, 716);
    overlay.selectTab (3);

    // Panel 186 wide at x 32: inner area x 58, width 134.
    EXPECT_EQ (logoOf (overlay)->getBounds(), (Rectangle<int> (58, 158, 134, 34)));
    EXPECT_EQ (aboutPanel (overlay).getBounds().getWidth(), 134);
}

// One overlay size with the panel expected for it. A flag that is false asks for no check; it does
// not claim a size above zero.
struct TinyCase
{
    int width, height;
    Rectangle<float> panel;
    bool zeroInnerWidth, zeroInnerHeight;
};

TEST (HelpOverlayLayout, TinyAreasClampAtZeroAndNeverGoNegative)
{
    // The margins take 64 off the width and 56 off the height, so 116 leaves 52 and 100 leaves 44.
    // An overlay of 60 x 50 is smaller than both, so its panel shrinks to nothing at the centre,
    // (30, 25).
    const std::vector<TinyCase> cases {
        { 116, 716, { 32.0f, 92.0f, 52.0f, 532.0f }, true, false },  // 52 - 2 * 26 = 0
        { 117, 716, { 32.0f, 92.0f, 53.0f, 532.0f }, false, false },
        { 900, 100, { 118.0f, 28.0f, 664.0f, 44.0f }, false, true }, // 44 - 2 * 22 = 0
        { 60, 50, { 30.0f, 25.0f, 0.0f, 0.0f }, true, true },
        { 0, 0, { 0.0f, 0.0f, 0.0f, 0.0f }, true, true },
    };

    for (int tab : { 0, 3 })
    {
        for (const auto& c : cases)
        {
            dune::HelpOverlay overlay (helptest::Palette::accent);
            // Here the tab is chosen while the overlay still has no size, the other way round from
            // the tests above.
            overlay.selectTab (tab);
            overlay.setBounds (0, 0, c.width, c.height);
            const auto where = std::to_string (c.width) + " x " + std::to_string (c.height) + " tab " + std::to_string (tab);

            EXPECT_EQ (overlay.getPanelBounds(), c.panel) << where;

            // The first and last tab together measure the whole row rather than one button.
            const auto tabRow = helptest::tabButton (overlay, 0).getBounds()
                                    .getUnion (helptest::tabButton (overlay, 3).getBounds());
            if (c.zeroInnerWidth)
                EXPECT_EQ (tabRow.getWidth(), 0) << where;

            if (c.zeroInnerHeight)
                EXPECT_EQ (helptest::contentOf (overlay).getHeight(), 0) << where;

            // getChildren lists hidden children too, so the parts that belong to another tab are
            // held to the same rule.
            for (auto* child : overlay.getChildren())
            {
                EXPECT_GE (child->getWidth(), 0) << where;
                EXPECT_GE (child->getHeight(), 0) << where;
            }

            // Painting a degenerate panel must be harmless too.
            const auto image = testsupport::render (overlay, juce::Colours::white);
            EXPECT_EQ (image.getWidth(), c.width);
        }
    }
}

TEST (HelpOverlayLayout, OddSizesCentreOnHalfPixels)
{
    dune::HelpOverlay overlay (helptest::Palette::accent);
    overlay.setBounds (0, 0, 901, 717);
    // The position is not rounded: (901 - 664) / 2 = 118.5 and (717 - 532) / 2 = 92.5.
    EXPECT_EQ (overlay.getPanelBounds(), (Rectangle<float> (118.5f, 92.5f, 664.0f, 532.0f)));

    overlay.setBounds (0, 0, 701, 501);
    // Below full size the margins decide, so the position is exactly 32 and 28 and the size is 701
    // - 64 = 637 by 501 - 56 = 445.
    EXPECT_EQ (overlay.getPanelBounds(), (Rectangle<float> (32.0f, 28.0f, 637.0f, 445.0f)));
}

// ---------------------------------------------------------------------------------------------
// Painting

TEST (HelpOverlayPaint, DimsTheEditorAndDrawsAFramedPanel)
{
    dune::HelpOverlay overlay (helptest::Palette::accent);
    overlay.setBounds (0, 0, 900, 716);

    for (int tab = 0; tab < 4; ++tab)
    {
        overlay.selectTab (tab);
        const auto image = testsupport::render (overlay, juce::Colours::white);

        // White under black at alpha 189 leaves 66 of 255.
        const auto dimmed = image.getPixelAt (20, 20);
        EXPECT_TRUE (testsupport::closeColours (dimmed, juce::Colour (66, 66, 66))) << testsupport::describe (dimmed);

        // Panel ground, left of the text, away from the watermark and the border.
        const auto ground = image.getPixelAt (130, 400);
        EXPECT_TRUE (testsupport::closeColours (ground, helptest::Palette::panel)) << testsupport::describe (ground);

        // The border line along the left edge is accent-coloured (at alpha 140 over the panel).
        const auto border = image.getPixelAt (118, 400);
        const auto expectedBorder = helptest::Palette::panel.interpolatedWith (helptest::Palette::accent, 140.0f / 255.0f);
        // A tolerance of 40 says little about the hue, so the two checks after it also ask for the
        // accent's order of red over green over blue.
        EXPECT_TRUE (testsupport::closeColours (border, expectedBorder, 40)) << testsupport::describe (border);
        EXPECT_GT (border.getRed(), border.getGreen());
        EXPECT_GT (border.getGreen(), border.getBlue());
    }
}

TEST (HelpOverlayPaint, WatermarkIsFaintAndCutByThePanel)
{
    // A solid square mark shows where the watermark goes: a square of side 0.92 * 532 = 489.44
    // centred 0.3 * side left of the panel's right edge (x 635.2), at the panel's centre (y 358).
    dune::HelpOverlay marked (helptest::Palette::accent, nullptr, square());
    // Neither overlay has a logo, so the watermark is the only difference between the two
    // pictures.
    dune::HelpOverlay plain (helptest::Palette::accent, nullptr, nullptr);

    for (auto* overlay : { &marked, &plain })
    {
        overlay->setBounds (0, 0, 900, 716);
        overlay->selectTab (3);
    }

    // The square covers about x 390 to 880 and y 113 to 603. So (770, 600) is just inside it and
    // right of the children, which end at x 756; (300, 358) is left of it; and (840, 358) is
    // within it but past the panel's edge at 782.
    const auto withMark = testsupport::render (marked, juce::Colours::black);
    const auto without = testsupport::render (plain, juce::Colours::black);

    // Inside the panel and the square, under no child: 3 % white over the panel.
    const auto inside = withMark.getPixelAt (770, 600);
    const auto bare = without.getPixelAt (770, 600);
    EXPECT_TRUE (testsupport::closeColours (bare, helptest::Palette::panel));
    EXPECT_TRUE (testsupport::closeColours (inside, helptest::Palette::panel.interpolatedWith (juce::Colours::white, 0.03f), 1))
        << testsupport::describe (inside);
    EXPECT_GT (inside.getRed(), bare.getRed());

    // Left of the square the panel is untouched, and past the panel's right edge the clip cuts it.
    EXPECT_EQ (withMark.getPixelAt (300, 358), without.getPixelAt (300, 358));
    EXPECT_EQ (withMark.getPixelAt (840, 358), without.getPixelAt (840, 358));
}

// ---------------------------------------------------------------------------------------------
// Mouse

TEST_F (OpenOverlay, ClickOnTheDimmedAreaCloses)
{
    // The panel covers x from 118 up to but not including 782, and y from 92 up to but not
    // including 624. The four middle points each lie just outside one edge, the first and last far
    // out.
    for (auto point : { juce::Point<float> (50.0f, 50.0f), { 117.0f, 300.0f }, { 782.0f, 300.0f }, { 450.0f, 624.0f },
                        { 450.0f, 91.0f }, { 890.0f, 710.0f } })
    {
        // Each click closes the overlay, so it has to be opened again for the next point.
        open (0);
        click (point);
        EXPECT_FALSE (overlay.isVisible()) << point.toString();
    }

    // Three of the points, (782, 300), (450, 624) and (450, 91), lie over the canvas's control, so
    // a click that got through would be counted.
    EXPECT_EQ (canvas.controlClicks, 0) << "the editor's controls stay out of reach";
}

TEST_F (OpenOverlay, ClickInsideThePanelGroundKeepsItOpen)
{
    // The counterpart of the edge points above: the top left corner and the last pixels at the
    // right and bottom still belong to the panel. The last two points hit gaps, above the tab row
    // and between the text and the buttons.
    for (auto point : { juce::Point<float> (118.0f, 92.0f), { 130.0f, 300.0f }, { 781.0f, 300.0f }, { 450.0f, 623.0f },
                        { 450.0f, 100.0f }, { 300.0f, 563.0f } })
    {
        click (point);
        EXPECT_TRUE (overlay.isVisible()) << point.toString();
    }

    EXPECT_EQ (canvas.controlClicks, 0);
}

TEST_F (OpenOverlay, CloseButtonHidesAndKeepsTheTab)
{
    open (2);
    clickOn (closeOf (overlay));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getCurrentTab(), 2);

    // The tab kept while hidden, 2, gives way to the one asked for.
    open (1);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getCurrentTab(), 1) << "opening always selects its own tab";
}

TEST_F (OpenOverlay, WebsiteButtonOpensTheWebsiteThroughTheLauncher)
{
    // Declared before the launcher, whose callback refers to it, so that it is destroyed after it.
    std::vector<juce::String> opened;
    quillbourne::release::ScopedUrlLauncher launcher ([&opened] (const juce::URL& url)
    {
        // Passing true keeps any GET parameters in the string, so an address with extras would
        // fail the comparison below.
        opened.push_back (url.toString (true));
        return false; // a browser that fails to open changes nothing
    });

    EXPECT_EQ (websiteOf (overlay).getTitle(), "Open Quillbourne website in your browser");
    EXPECT_EQ (dynamic_cast<juce::Button&> (websiteOf (overlay)).getButtonText(), quillbourne::release::websiteDomain());

    clickOn (websiteOf (overlay));
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened.front(), quillbourne::release::websiteBaseUrl());
    EXPECT_TRUE (overlay.isVisible());
}

TEST_F (OpenOverlay, ClickOnTheTextKeepsItOpen)
{
    clickOn (helptest::contentOf (overlay));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (focused(), &helptest::contentOf (overlay));
}

// ---------------------------------------------------------------------------------------------
// Scrolling

class ShortOverlay : public OpenOverlay
{
protected:
    // Short enough that every tab's text needs scrolling (text area 212 high).
    ShortOverlay() : OpenOverlay (900, 400) {}

    // Reads the scroll position from the viewport that JUCE's text editor holds as a child.
    // Without one it gives -1, which fails the checks for 0 and for above 0 alike.
    int viewTop()
    {
        for (auto* child : helptest::contentOf (overlay).getChildren())
            if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                return viewport->getViewPositionY();

        return -1;
    }
};

TEST_F (ShortOverlay, TextStartsAtTheTopAfterATabChange)
{
    auto& content = helptest::contentOf (overlay);
    // The panel is 400 - 56 = 344 high from y 28, so the text runs from 28 + 22 + 30 + 14 = 94 to
    // 372 - 22 - 34 - 10 = 306.
    ASSERT_EQ (content.getHeight(), 212);
    // Worked out afresh on each call, because the text area is lower and smaller on the About tab.
    const auto textArea = [&] { return canvas.getLocalArea (&content, content.getLocalBounds()).getCentre().toFloat(); };

    // Visits tabs 0 to 3 in turn; the last arrow wraps round, so the loop ends on tab 0 again.
    for (int step = 0; step < 4; ++step)
    {
        ASSERT_EQ (viewTop(), 0) << "tab " << overlay.getCurrentTab();

        for (int i = 0; i < 6; ++i)
            wheel (textArea(), -0.5f);

        ASSERT_GT (viewTop(), 0) << "the wheel scrolled tab " << overlay.getCurrentTab();

        // With the focus on the overlay the arrow switches tabs; in the text it would move the
        // caret instead.
        overlay.grabKeyboardFocus();
        press (juce::KeyPress::rightKey);
    }

    // Keys in the text scroll it too, and re-opening on the same tab shows its top again.
    content.grabKeyboardFocus();
    ASSERT_EQ (focused(), &content);

    for (auto key : { juce::KeyPress::pageDownKey, juce::KeyPress::pageDownKey })
        EXPECT_TRUE (press (key));

    EXPECT_GT (viewTop(), 0) << "page down in the text";
    // The overlay was not hidden in between and keeps its tab and bounds, so going back to the top
    // must not depend on any of these changing.
    open (overlay.getCurrentTab());
    EXPECT_EQ (viewTop(), 0);

    // Re-opening on the same tab also shows its top.
    wheel (textArea(), -0.5f);
    ASSERT_GT (viewTop(), 0);
    open (overlay.getCurrentTab());
    EXPECT_EQ (viewTop(), 0);
    EXPECT_EQ (content.getCaretPosition(), 0);
}
} // namespace
