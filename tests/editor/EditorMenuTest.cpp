// The header's tools: the SET menu and its actions, the preset selector and A/B compare.

#include "EditorTestSupport.h"

#include "editor/HelpOverlay.h"
#include "editor/SettingsMenu.h"
#include "release/ReleaseSettings.h"
#include "release/UrlLauncher.h"

namespace
{
// A flat copy of one menu item. It holds values only, so a list of these stays usable after the
// temporary menu returned by buildSettingsMenu() is gone.
struct MenuEntry
{
    juce::String path;   // sub-menu names and the entry's text, joined by " > "
    int id;
    bool enabled, ticked, separator;
};

// Walks the menu depth first and adds each parent just before its children, so the list has the
// order in which a reader meets the entries from top to bottom. Tests compare by index and rely on
// that order. A nested entry comes out as, for example, "UI Size > 75 %".
void collect (const juce::PopupMenu& menu, const juce::String& prefix, std::vector<MenuEntry>& out)
{
    // The iterator stays on one level by default; the recursion below handles sub-menus, because
    // only there is the parent's path known for the prefix.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const auto path = prefix + item.text;
        out.push_back ({ path, item.itemID, item.isEnabled, item.isTicked, item.isSeparator });
        if (item.subMenu != nullptr)
            collect (*item.subMenu, path + " > ", out);
    }
}

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    collect (menu, {}, entries);
    return entries;
}

// Keeps menu order, so comparing the result with a StringArray checks which entries are ticked,
// their sequence, and that nothing else is ticked.
juce::StringArray tickedPaths (const std::vector<MenuEntry>& entries)
{
    juce::StringArray ticked;
    for (const auto& e : entries)
        if (e.ticked)
            ticked.add (e.path);
    return ticked;
}

struct EditorMenuTest : EditorFixture
{
    void SetUp() override
    {
        prepare();
        // Set before the editor is opened, since a new editor takes its size from the scale stored
        // in the processor.
        processor.setUiScale (1.0f);
        openEditor();
    }
};
} // namespace

TEST_F (EditorMenuTest, MenuHasEveryEntryInOrder)
{
    const auto entries = entriesOf (editor->buildSettingsMenu());
    // The dot is spelled as UTF-8 bytes and wrapped in CharPointer_UTF8, because a plain char
    // literal given to juce::String is expected to be ASCII. The space after \xb7 also ends the
    // hex escape.
    const auto middleDot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));

    // An id of 0 marks separators and sub-menu headings, whose ids are not compared. The other ids
    // are the numbers handleMenuResult() receives, so changing one here means changing the
    // handler's mapping too.
    const std::vector<std::pair<juce::String, int>> expected {
        { "Help & Quick Start...", 5 },
        { "About & Legal...", 2 },
        { "", 0 },
        { "Metering response", 0 },
        { "Metering response > Gain-reduction readout", 0 },
        { "Metering response > Gain-reduction readout > Fast  (250 ms)", 200 },
        { "Metering response > Gain-reduction readout > Quick  (450 ms)", 201 },
        { "Metering response > Gain-reduction readout > Balanced  (700 ms)", 202 },
        { "Metering response > Gain-reduction readout > Steady  (900 ms)", 203 },
        { "Metering response > Gain-reduction readout > Slow  (1500 ms)", 204 },
        { "Metering response > Output readout", 0 },
        { "Metering response > Output readout > Fast  (250 ms)", 300 },
        { "Metering response > Output readout > Quick  (450 ms)", 301 },
        { "Metering response > Output readout > Balanced  (700 ms)", 302 },
        { "Metering response > Output readout > Steady  (900 ms)", 303 },
        { "Metering response > Output readout > Slow  (1500 ms)", 304 },
        { "UI Size", 0 },
        { "UI Size > 75 %", 10 },
        { "UI Size > 100 %", 11 },
        { "UI Size > 125 %", 12 },
        { "UI Size > 150 %", 13 },
        { "UI Size > 200 %", 14 },
        { "", 0 },
        { "Reset all settings to default", 1 },
        { "Visit " + quillbourne::release::websiteDomain(), 3 },
        { "Copy support info", 6 },
        { "", 0 },
        { "Dune 1.1.0" + middleDot + juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType), 4 },
    };

    // This must be an ASSERT: the loop indexes entries by the length of expected and would read
    // past the end of a shorter menu.
    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].path, expected[i].first) << i;
        if (expected[i].second != 0)
            EXPECT_EQ (entries[i].id, expected[i].second) << entries[i].path;
        // The product line, id 4, is the one entry expected to be disabled; separators and
        // sub-menu headings must report enabled as well.
        EXPECT_EQ (entries[i].enabled, expected[i].second != 4) << entries[i].path;
    }
}

TEST_F (EditorMenuTest, TicksFollowTheStoredSettings)
{
    processor.setGrResponseMs (900.0f);
    processor.setOutResponseMs (250.0f);
    editor->applyUiScale (1.25f);

    EXPECT_EQ (tickedPaths (entriesOf (editor->buildSettingsMenu())),
               juce::StringArray ({ "Metering response > Gain-reduction readout > Steady  (900 ms)",
                                    "Metering response > Output readout > Fast  (250 ms)", "UI Size > 125 %" }));

    // The user's choice is ticked even where the display shows it smaller (1200 / 716 on the
    // 1920 × 1200 test screen).
    editor->applyUiScale (2.0f);
    // 1200 / 716 is about 1.68, so the shown scale is below the stored 2.0. Without that gap the
    // next check could not tell whether the tick follows the choice or the display.
    ASSERT_LT (editor->getUiScale(), 2.0f);
    EXPECT_TRUE (tickedPaths (entriesOf (editor->buildSettingsMenu())).contains ("UI Size > 200 %"));

    // 905 ms (from a restored project) ticks none; neither does a restored 1.111… scale.
    processor.setGrResponseMs (905.0f);
    // Matching has some tolerance: 899.5 still ticks the 900 ms entry, while 905, five off, ticks
    // nothing.
    processor.setOutResponseMs (899.5f);
    processor.setUiScale (1000.0f / 900.0f);
    // The old editor is destroyed before the next one opens, so the new one has to pick up the
    // restored scale from the processor.
    editor.reset();
    openEditor();
    EXPECT_EQ (tickedPaths (entriesOf (editor->buildSettingsMenu())),
               juce::StringArray ({ "Metering response > Output readout > Steady  (900 ms)" }));
}

TEST_F (EditorMenuTest, EveryResultDoesWhatItsEntrySays)
{
    juce::StringArray launched;
    // The lambda records each address instead of opening a browser, and returning true reports
    // success. The list is declared first so that it outlives the launcher that refers to it.
    quillbourne::release::ScopedUrlLauncher launcher ([&] (const juce::URL& url) { launched.add (url.toString (true)); return true; });

    // The ids are a base plus the option's index, for both readouts: 202 and 302 both select
    // option 2, 700 ms.
    for (int i = 0; i < 5; ++i)
    {
        editor->handleMenuResult (200 + i);
        EXPECT_FLOAT_EQ (processor.getGrResponseMs(), dune::SettingsMenu::meteringResponseOptions[(size_t) i].milliseconds);
        editor->handleMenuResult (300 + i);
        EXPECT_FLOAT_EQ (processor.getOutResponseMs(), dune::SettingsMenu::meteringResponseOptions[(size_t) i].milliseconds);
    }

    for (const auto& option : dune::SettingsMenu::uiSizeOptions)
    {
        editor->handleMenuResult (option.id);
        // The shown scale is capped by the screen height while the stored one is not: 1.5 passes
        // through unchanged, but 2.0 is shown as about 1.68 and stored as 2.0.
        EXPECT_FLOAT_EQ (editor->getUiScale(), juce::jmin (option.scale, 1200.0f / 716.0f)) << option.id;   // 1920 × 1200 test screen
        EXPECT_FLOAT_EQ (processor.getUiScale(), option.scale) << option.id;
    }

    editor->handleMenuResult (3);
    // Comparing the whole list also shows that none of the metering and size ids handled earlier
    // launched anything.
    EXPECT_EQ (launched, juce::StringArray (quillbourne::release::websiteBaseUrl()));

    editor->handleMenuResult (6);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), editor->makeSupportInfo());

    auto* overlay = editor->getHelpOverlay();
    ASSERT_NE (overlay, nullptr);
    // The About entry goes first because it lands on tab 3; the Help entry then has to change the
    // tab of an overlay that is already open, so finding tab 0 means something.
    editor->handleMenuResult (2);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getCurrentTab(), 3);
    editor->handleMenuResult (5);
    EXPECT_EQ (overlay->getCurrentTab(), 0);
}

TEST_F (EditorMenuTest, DismissalTheProductLineAndUnknownIdsDoNothing)
{
    // 700 ms differs from the 900 ms default, so an accidental reset would show up in the checks
    // below.
    processor.setGrResponseMs (700.0f);
    setParam ("amount", 0.3f);
    const float scale = editor->getUiScale();
    juce::StringArray launched;
    quillbourne::release::ScopedUrlLauncher launcher ([&] (const juce::URL& url) { launched.add (url.toString (true)); return true; });

    // 0 is what a popup menu reports when it is dismissed. 9 and 15 sit just outside the size ids
    // 10 to 14, and 199, 205, 299 and 305 just outside the metering ranges. The smallest int is
    // included because a subtraction such as id - 200 would overflow on it.
    for (int id : { 0, 4, 7, 9, 15, 199, 205, 299, 305, -1, 100000, std::numeric_limits<int>::min() })
        editor->handleMenuResult (id);

    EXPECT_FLOAT_EQ (processor.getGrResponseMs(), 700.0f);
    EXPECT_NEAR (rawParam ("amount"), 0.3f, 1.0e-6f);
    EXPECT_EQ (editor->getUiScale(), scale);
    EXPECT_TRUE (launched.isEmpty());
    EXPECT_FALSE (editor->getHelpOverlay()->isVisible());
}

TEST_F (EditorMenuTest, MenuClosedAfterTheEditorIsGoneDoesNothing)
{
    testsupport::showOnDesktop (*editor);
    // The order matters: the menu is opened and given time to appear, the editor is deleted while
    // it is still up, and only then is the menu dismissed. Its result therefore arrives when there
    // is no editor left to handle it.
    editor->showSettingsMenu();
    testsupport::pumpMessages (50);
    editor.reset();

    juce::PopupMenu::dismissAllActiveMenus();
    // Menu results are delivered through the message loop, so without this wait the test would end
    // before the late callback could run.
    testsupport::pumpMessages (100);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST_F (EditorMenuTest, ResetRestoresDefaultsButKeepsThePresetName)
{
    // Box ids are the program index plus one, since a ComboBox uses 0 for "nothing selected": id 3
    // is program 2. The synchronous notification makes the handler run before the next line checks
    // the program.
    widget<juce::ComboBox> (*editor, "presetBox").setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (processor.getCurrentProgram(), 2);
    // Both times are moved away from 900 ms, in opposite directions, so the checks after the reset
    // cannot pass by chance.
    processor.setGrResponseMs (250.0f);
    processor.setOutResponseMs (1500.0f);
    setParam ("invert", 1.0f);

    editor->handleMenuResult (1);

    for (auto* parameter : processor.getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
    EXPECT_FLOAT_EQ (processor.getGrResponseMs(), 900.0f);
    EXPECT_FLOAT_EQ (processor.getOutResponseMs(), 900.0f);

    // The defaults are not the preset's values: the box still names it, marked modified.
    editor->timerCallback();
    EXPECT_EQ (widget<juce::ComboBox> (*editor, "presetBox").getText(), processor.getProgramName (2) + " *");
}

TEST_F (EditorMenuTest, SupportInfoNamesTheSetup)
{
    playHead.setPlaying (120.0, 0.0);
    feedSine (1, 0.2f);
    editor->applyUiScale (1.25f);

    auto lines = juce::StringArray::fromLines (editor->makeSupportInfo());
    ASSERT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[0], juce::String ("QUILLBOURNE Dune 1.1.0 (") + juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType) + ")");
    EXPECT_EQ (lines[1], "OS: " + juce::SystemStats::getOperatingSystemName() + " (64-bit)");
    EXPECT_EQ (lines[2], "Host: " + juce::String (juce::PluginHostType().getHostDescription()));
    EXPECT_EQ (lines[3], "Sample rate: 48000 Hz");
    EXPECT_EQ (lines[4], "Block size: 512 samples");
    EXPECT_EQ (lines[5], "Host tempo: 120.0 BPM");
    EXPECT_EQ (lines[6], "UI size: 125 %");
    EXPECT_FALSE (editor->makeSupportInfo().endsWith ("\n"));
    // fromLines() treats "\r\n" as a single break, so the line checks above would not notice a
    // carriage return.
    EXPECT_FALSE (editor->makeSupportInfo().contains ("\r"));

    // The same editor is asked again after the processor is prepared anew, so the text must be
    // built from current values on each call.
    prepare (44100.0, 256);
    EXPECT_EQ (juce::StringArray::fromLines (editor->makeSupportInfo())[3], "Sample rate: 44100 Hz");

    // A processor that was never prepared has no sample rate, which is printed as "n/a", while the
    // block size is printed as a plain 0.
    dune::DuneProcessor unprepared;
    // Declared after its processor so that it is destroyed first; the editor refers to the
    // processor.
    dune::DuneEditor unpreparedEditor (unprepared);
    const auto unpreparedLines = juce::StringArray::fromLines (unpreparedEditor.makeSupportInfo());
    EXPECT_EQ (unpreparedLines[3], "Sample rate: n/a");
    EXPECT_EQ (unpreparedLines[4], "Block size: 0 samples");
}

TEST_F (EditorMenuTest, AbSwitchStoresAndRestoresWholeSettings)
{
    setParam ("amount", 0.4f);
    // The slots were taken when the editor opened; start again from this state.
    editor.reset();
    openEditor();
    testsupport::showOnDesktop (*editor);

    testsupport::click (widget<juce::TextButton> (*editor, "abButton"));
    EXPECT_EQ (widget<juce::TextButton> (*editor, "abButton").getButtonText(), "B");
    EXPECT_NEAR (rawParam ("amount"), 0.4f, 1.0e-6f);   // B starts as a copy of A

    // From here A holds 0.4 and B is live at 0.9. Switching to A must store 0.9 in B before
    // loading 0.4, and the last click proves it by bringing 0.9 back.
    setParam ("amount", 0.9f);
    testsupport::click (widget<juce::TextButton> (*editor, "abButton"));
    EXPECT_EQ (widget<juce::TextButton> (*editor, "abButton").getButtonText(), "A");
    EXPECT_NEAR (rawParam ("amount"), 0.4f, 1.0e-6f);

    testsupport::click (widget<juce::TextButton> (*editor, "abButton"));
    EXPECT_EQ (widget<juce::TextButton> (*editor, "abButton").getButtonText(), "B");
    EXPECT_NEAR (rawParam ("amount"), 0.9f, 1.0e-6f);
}

TEST_F (EditorMenuTest, CopyThenSwitchLandsOnTheCopy)
{
    testsupport::showOnDesktop (*editor);
    setParam ("amount", 0.2f);
    setParam ("length", 1.0f);
    testsupport::click (widget<juce::TextButton> (*editor, "copyButton"));
    EXPECT_EQ (widget<juce::TextButton> (*editor, "abButton").getButtonText(), "A");

    // Changed after the copy: B must still hold 0.2, the value at the moment of copying, and not
    // 0.8, the value at the moment of switching.
    setParam ("amount", 0.8f);
    testsupport::click (widget<juce::TextButton> (*editor, "abButton"));
    EXPECT_EQ (widget<juce::TextButton> (*editor, "abButton").getButtonText(), "B");
    EXPECT_NEAR (rawParam ("amount"), 0.2f, 1.0e-6f);
    EXPECT_EQ (rawParam ("length"), 1.0f);

    // A kept what was live when we switched away from it.
    testsupport::click (widget<juce::TextButton> (*editor, "abButton"));
    EXPECT_NEAR (rawParam ("amount"), 0.8f, 1.0e-6f);
}

TEST_F (EditorMenuTest, PresetsAndHostAutomationLeaveTheSlotsAlone)
{
    // Both slots are kept as XML text, so the later comparison covers everything in them rather
    // than one parameter.
    const auto slotA = editor->getAbCompare().getSlot (0).toXmlString();
    const auto slotB = editor->getAbCompare().getSlot (1).toXmlString();

    juce::uint32 now = 1000;
    // The clock reads now by reference, so adding to the variable moves the processor's time
    // forward without any waiting.
    processor.setMillisecondClock ([&] { return now; });

    widget<juce::ComboBox> (*editor, "presetBox").setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (editor->getShownPreset(), 4);
    now += 5000;     // long after the editor's choice: a real host program change, not an echo
    processor.setCurrentProgram (6);
    setParam ("mix", 0.5f);
    editor->timerCallback();

    EXPECT_EQ (editor->getAbCompare().getSlot (0).toXmlString(), slotA);
    EXPECT_EQ (editor->getAbCompare().getSlot (1).toXmlString(), slotB);

    // Selecting the preset already shown runs no action (the box reports changes only)...
    processor.setCurrentProgram (6);
    editor->timerCallback();
    ASSERT_EQ (widget<juce::ComboBox> (*editor, "presetBox").getSelectedId(), 7);
    setParam ("invert", 1.0f);     // not a setting of the preset: it stays unmodified
    widget<juce::ComboBox> (*editor, "presetBox").setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (rawParam ("invert"), 1.0f);

    // ...while one shown as modified ("name *") is applied again as saved.
    setParam ("amount", 0.01f);
    // This refresh puts " *" after the name. The text then no longer matches item 7, so selecting
    // 7 counts as a change and its handler runs; with the plain name still shown, the selection
    // would be ignored.
    editor->timerCallback();
    EXPECT_EQ (widget<juce::ComboBox> (*editor, "presetBox").getText(), processor.getProgramName (6) + " *");
    widget<juce::ComboBox> (*editor, "presetBox").setSelectedId (7, juce::sendNotificationSync);
    EXPECT_NEAR (rawParam ("amount"), 0.5f, 1.0e-6f);     // "Psy Rolling Space"
}

TEST_F (EditorMenuTest, AutomationDuringASwitchIsKeptInTheSlotItLandsIn)
{
    testsupport::showOnDesktop (*editor);
    testsupport::click (widget<juce::TextButton> (*editor, "abButton"));              // now on B
    setParam ("amount", 0.66f);                         // host automation on B
    testsupport::click (widget<juce::TextButton> (*editor, "abButton"));              // back to A: B keeps 0.66
    testsupport::click (widget<juce::TextButton> (*editor, "abButton"));
    // The value was set on the parameter and not through an editor control, so a switch has to
    // store the live state as it is when leaving a slot.
    EXPECT_NEAR (rawParam ("amount"), 0.66f, 1.0e-6f);
}

TEST_F (EditorMenuTest, HelpButtonOpensTheGuideOverTheWholeCanvas)
{
    testsupport::showOnDesktop (*editor);
    auto* overlay = editor->getHelpOverlay();
    ASSERT_NE (overlay, nullptr);
    ASSERT_FALSE (overlay->isVisible());

    // Opens another tab and closes it first, so that tab 0 below must come from the button and not
    // from a fresh or remembered state.
    editor->showHelp (2);
    testsupport::pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_FALSE (overlay->isVisible());

    testsupport::click (widget<juce::TextButton> (*editor, "helpButton"));
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getCurrentTab(), 0);
    // The bounds are in unscaled canvas units, 900 by 716, whatever UI size is chosen.
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 900, 716));
    // Passing true also accepts focus on a child of the overlay. Focus has to be inside it for the
    // Escape key below to reach it.
    EXPECT_TRUE (overlay->hasKeyboardFocus (true));

    testsupport::pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (overlay->isVisible());
}
