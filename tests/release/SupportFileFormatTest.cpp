// The reader of "support-v1.txt": anything the writer could not have produced is unreadable,
// keeps the card off, and is left exactly as it is for the user to repair or delete.

#include "ReminderFixture.h"

namespace remindertest
{
namespace
{
// One refused file: the parameter for a single run of the UnreadableFile test below.
struct FileCase
{
    // Also becomes the test's name, so it must stay unique once punctuation is dropped and spaces
    // turn into underscores.
    const char* why;
    // A std::string rather than a C string, because one case carries a zero byte in the middle.
    std::string bytes;
};

// 46 bytes long: 2 for the version line, 14 for each of the three times and 2 for the dismissed
// line.
const std::string valid = scheduleText (someTime, someTime + week, someTime + 5, false);

// A readable schedule stretched to `size` bytes with leading zeros in its first-seen field.
std::string paddedTo (size_t size)
{
    auto text = valid;
    // Index 2 is just past "1\n". The zeros leave the number's value alone, so only the length can
    // decide the outcome: 160 bytes takes 114 zeros, 161 takes 115. A size below 46 would wrap the
    // unsigned subtraction.
    text.insert (2, std::string (size - valid.size(), '0'));
    return text;
}

class UnreadableFile : public ::testing::TestWithParam<FileCase>
{
};

TEST_P (UnreadableFile, IsRefusedKeepsTheCardOffAndStaysUntouched)
{
    TemporaryFolder temp;
    const auto folder = temp.sharedFolder();
    const auto schedule = folder.getChildFile ("support-v1.txt");
    writeBytes (schedule, GetParam().bytes);

    SupportStateStore store (folder);
    // Three different values, so that a field overwritten before the refusal shows up in the
    // comparison below.
    SupportState state { 1, 2, 3, false };
    EXPECT_FALSE (store.readState (state));
    EXPECT_EQ (state, (SupportState { 1, 2, 3, false }));    // nothing half-read

    // Far past any due time the card still stays off, and nothing is written.
    EXPECT_FALSE (store.tryBeginShowing (someTime + 100 * week));
    // A refused attempt must not keep the lock, or it would hold the card back from other
    // instances.
    EXPECT_FALSE (store.holdsVisibleLock());
    EXPECT_EQ (readBytes (schedule), GetParam().bytes);
    // Writes go through this temporary file, so a leftover here would reveal a write that was
    // started.
    EXPECT_FALSE (folder.getChildFile ("support-v1.txt.tmp").exists());
}

// Several cases sit one step past a limit: 161 bytes, 9223372036854775808 (INT64_MAX + 1), and a
// next-due time of 1699999999999, one millisecond before first-seen. Keep such values exact, since
// the Reader test below covers the accepted side.
INSTANTIATE_TEST_SUITE_P (Reader, UnreadableFile, ::testing::Values (
    FileCase { "CR LF line ends", "1\r\n1700000000000\r\n1700604800000\r\n1700000000005\r\n0\r\n" },
    FileCase { "a sixth line", valid + "0\n" },
    FileCase { "bytes after the fifth line feed", valid + "x" },
    FileCase { "version 2", "2" + valid.substr (1) },
    FileCase { "version 0", "0" + valid.substr (1) },
    FileCase { "dismissed 2", "1\n1700000000000\n1700604800000\n1700000000005\n2\n" },
    FileCase { "161 bytes", paddedTo (161) },
    FileCase { "an empty file", "" },
    FileCase { "an empty field", "1\n\n1700604800000\n1700000000005\n0\n" },
    FileCase { "only line feeds", "\n\n\n\n\n" },
    FileCase { "a plus sign", "1\n+1700000000000\n1700604800000\n1700000000005\n0\n" },
    FileCase { "a leading space", "1\n 1700000000000\n1700604800000\n1700000000005\n0\n" },
    FileCase { "a trailing space", "1\n1700000000000 \n1700604800000\n1700000000005\n0\n" },
    FileCase { "a lone minus", "1\n-\n1700604800000\n1700000000005\n0\n" },
    FileCase { "a letter", "1\n17000000000x0\n1700604800000\n1700000000005\n0\n" },
    FileCase { "a zero byte", std::string ("1\n1700000000000\n17006048") + '\0' + "00000\n1700000000005\n0\n" },
    FileCase { "beyond 64 bits", "1\n1\n9223372036854775808\n1\n0\n" },
    FileCase { "below 64 bits", "1\n1\n1\n-9223372036854775809\n0\n" },
    FileCase { "a negative first-seen time", "1\n-5\n1700604800000\n1700000000005\n0\n" },
    FileCase { "a zero first-seen time", "1\n0\n1700604800000\n1700000000005\n0\n" },
    FileCase { "next-due before first-seen", "1\n1700000000000\n1699999999999\n1700000000005\n0\n" },
    FileCase { "last-seen before first-seen", "1\n1700000000000\n1700604800000\n1699999999999\n0\n" },
    FileCase { "a missing final line feed", valid.substr (0, valid.size() - 1) },
    FileCase { "four lines", "1\n1700000000000\n1700604800000\n1700000000005\n" }),
    [] (const ::testing::TestParamInfo<FileCase>& info)
    {
        // GoogleTest takes only letters, digits and underscores here: "next-due before first-seen"
        // becomes "nextdue_before_firstseen".
        auto name = juce::String (info.param.why).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
        return name.replaceCharacter (' ', '_').toStdString();
    });

TEST (Reader, AcceptsEverythingTheWriterCanProduceUpTo160Bytes)
{
    TemporaryFolder temp;
    const auto folder = temp.sharedFolder();
    const auto schedule = folder.getChildFile ("support-v1.txt");

    struct Readable { std::string bytes; SupportState expected; };
    // The accepted edges: exactly 160 bytes with leading zeros, three equal times (next-due and
    // last-seen may match first-seen, the smallest being 1), and INT64_MAX itself.
    const Readable cases[] = {
        { valid, { someTime, someTime + week, someTime + 5, false } },
        { paddedTo (160), { someTime, someTime + week, someTime + 5, false } },
        { "1\n1\n1\n1\n1\n", { 1, 1, 1, true } },
        { "1\n1\n9223372036854775807\n9223372036854775807\n0\n", { 1, INT64_MAX, INT64_MAX, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        // Each round truncates and rewrites the same file, so nothing of a longer earlier case
        // remains.
        writeBytes (schedule, c.bytes);
        SupportState state;
        EXPECT_TRUE (SupportStateStore (folder).readState (state));
        EXPECT_EQ (state, c.expected);
    }
}

TEST (Writer, WritesFivePlainLinesEndedByLineFeedsOnly)
{
    // Dismissed is written as 1 here and as 0 in the next check, the only two values the reader
    // takes.
    EXPECT_EQ (SupportStateStore::formatState ({ someTime, someTime + week, someTime + 7, true }),
               "1\n1700000000000\n1700604800000\n1700000000007\n1\n");
    EXPECT_EQ (SupportStateStore::formatState ({ 1, INT64_MAX, INT64_MAX, false }),
               "1\n1\n9223372036854775807\n9223372036854775807\n0\n");

    // The longest possible file still fits the reader's limit.
    const auto longest = SupportStateStore::formatState ({ INT64_MAX, INT64_MAX, INT64_MAX, true });
    // That is 2 bytes for the version, three times 19 digits plus a line feed, and 2 for the flag:
    // 64 bytes.
    EXPECT_LE (longest.getNumBytesAsUTF8(), SupportStateStore::maxFileBytes);
}
} // namespace
} // namespace remindertest
