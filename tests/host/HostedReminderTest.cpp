// The support reminder as a DAW user meets it: the built Dune.vst3 loaded through JUCE's VST3
// hosting, its editor in a real window under Xvfb, with a schedule that is due. The plug-in runs
// its own copy of the framework, so these tests watch what every other instance on the machine
// would see: the shared lock that the visible card holds, and the schedule file.

#include "support/HostedDune.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

using namespace dune::host_test;

namespace
{
constexpr int64_t week = 604800000;

/** Points HOME at a fresh folder for one test: the plug-in finds its shared schedule through it
    ($HOME/.config/QUILLBOURNE/Shared), so the real user's schedule is never read or written. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const auto* old = std::getenv ("HOME"))
            previous = old;

        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("dune-hosted-home-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) != nullptr)
            home = juce::File (pattern);

        EXPECT_TRUE (home.isDirectory());
        shared = home.getChildFile (".config/QUILLBOURNE/Shared");
        shared.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous.has_value())
            ::setenv ("HOME", previous->c_str(), 1);
        else
            ::unsetenv ("HOME");

        home.deleteRecursively (false);
    }

    /** A schedule whose card became due a day ago. */
    void writeDueSchedule (int64_t now) const
    {
        std::ofstream out (schedule().getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out << "1\n" << now - week - 86400000 << "\n" << now - 86400000 << "\n" << now - week << "\n0\n";
    }

    juce::File schedule() const { return shared.getChildFile ("support-v1.txt"); }
    juce::File visibleLock() const { return shared.getChildFile ("support-visible.lock"); }

    /** The schedule's five numbers, or nothing when the file does not read as five lines. */
    std::optional<std::array<int64_t, 5>> readSchedule() const
    {
        std::ifstream in (schedule().getFullPathName().toStdString(), std::ios::binary);
        std::array<int64_t, 5> fields {};

        for (auto& field : fields)
            if (! (in >> field))
                return std::nullopt;

        return fields;
    }

private:
    juce::File home, shared;
    std::optional<std::string> previous;
};

/** True while some instance on the machine shows the card: it then holds the visible lock, and
    this process cannot take it (the same exclusive lock on the first byte every instance uses). */
bool someCardIsVisible (const juce::File& visibleLock)
{
    const auto fd = ::open (visibleLock.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);

    if (fd < 0)
        return false;   // never created: nobody ever showed a card

    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    const auto taken = ::fcntl (fd, F_OFD_SETLK, &lock) == 0;
    ::close (fd);      // releases the lock if this process took it
    return ! taken;
}

std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& plugin, juce::Point<int> position)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

    if (editor != nullptr)
    {
        testsupport::showOnDesktop (*editor, position);
        testsupport::pumpMessages (300);
    }

    return editor;
}

// The card sits at (468, 598) in a 900 × 716 editor; "Not now" is the middle button of its
// bottom row, at (183, 66, 86, 28) inside the card.
const juce::Point<int> notNowCentre { 468 + 183 + 43, 598 + 66 + 14 };
} // namespace

TEST (HostedReminder, ADueScheduleShowsTheCardAndNotNowPostponesIt)
{
    testsupport::installQuietXErrorHandler();
    TemporaryHome home;
    const auto start = juce::Time::currentTimeMillis();
    home.writeDueSchedule (start);

    auto plugin = loadBuiltDune();
    ASSERT_NE (plugin, nullptr);
    auto editor = openEditor (*plugin, { 20, 20 });
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getWidth(), 900);

    ASSERT_TRUE (someCardIsVisible (home.visibleLock()));
    const auto looked = home.readSchedule();
    ASSERT_TRUE (looked.has_value());
    EXPECT_GE ((*looked)[3], start);     // the look was recorded now

    // Click "Not now" through the X server, exactly where a user would.
    const auto beforeClick = juce::Time::currentTimeMillis();
    ASSERT_TRUE (testsupport::clickOnScreen (editor->getScreenPosition() + notNowCentre)) << "no XTEST on this display";

    for (int i = 0; i < 50 && someCardIsVisible (home.visibleLock()); ++i)
        testsupport::pumpMessages (20);

    EXPECT_FALSE (someCardIsVisible (home.visibleLock()));
    const auto answered = home.readSchedule();
    ASSERT_TRUE (answered.has_value());
    EXPECT_GE ((*answered)[2], beforeClick + week);
    EXPECT_LE ((*answered)[2], juce::Time::currentTimeMillis() + week);
    EXPECT_EQ ((*answered)[4], 0);

    editor.reset();
}

TEST (HostedReminder, TwoInstancesShowOneCardInTheFirstEditorOnly)
{
    testsupport::installQuietXErrorHandler();
    TemporaryHome home;
    home.writeDueSchedule (juce::Time::currentTimeMillis());

    auto first = loadBuiltDune();
    auto second = loadBuiltDune();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    auto firstEditor = openEditor (*first, { 20, 20 });
    ASSERT_NE (firstEditor, nullptr);
    ASSERT_TRUE (someCardIsVisible (home.visibleLock()));

    auto secondEditor = openEditor (*second, { 960, 20 });
    ASSERT_NE (secondEditor, nullptr);

    // Closing the first editor frees the card. Had the second editor shown one too, its lock
    // would still be held now.
    firstEditor.reset();
    testsupport::pumpMessages (100);
    EXPECT_FALSE (someCardIsVisible (home.visibleLock()));

    secondEditor.reset();
}
