#include "SupportStateStore.h"

namespace quillbourne::release
{
namespace
{
constexpr int fieldCount = 5;
constexpr int64_t formatVersion = 1;

// One field: an optional "-" then decimal digits only, nothing else (no "+", no spaces, no
// carriage return), and it must fit a signed 64-bit number.
bool parseField (const char* begin, const char* end, int64_t& value)
{
    const auto negative = begin < end && *begin == '-';

    if (negative)
        ++begin;

    if (begin == end)
        return false;

    // Accumulate towards the negative side, which holds one more value than the positive side.
    constexpr auto lowest = std::numeric_limits<int64_t>::min();
    int64_t result = 0;

    for (auto* c = begin; c < end; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;

        const auto digit = static_cast<int64_t> (*c - '0');

        if (result < (lowest + digit) / 10)
            return false;

        result = result * 10 - digit;
    }

    if (! negative)
    {
        if (result == lowest)
            return false;

        result = -result;
    }

    value = result;
    return true;
}
} // namespace

SupportStateStore::SupportStateStore (juce::File folderToUse)
    : folder (std::move (folderToUse))
{
}

SupportStateStore::~SupportStateStore() = default;

juce::File SupportStateStore::getScheduleFile() const
{
    return folder == juce::File() ? juce::File() : folder.getChildFile (scheduleFileName);
}

juce::String SupportStateStore::formatState (const SupportState& state)
{
    juce::String text;
    text << formatVersion << "\n"
         << state.firstSeenMs << "\n"
         << state.nextDueMs << "\n"
         << state.lastSeenMs << "\n"
         << (state.dismissed ? "1" : "0") << "\n";
    return text;
}

bool SupportStateStore::parseState (const char* data, size_t size, SupportState& state)
{
    if (data == nullptr || size == 0 || size > maxFileBytes)
        return false;

    int64_t fields[fieldCount] = {};
    const auto* position = data;
    const auto* const end = data + size;

    for (auto& field : fields)
    {
        const auto* lineEnd = position;

        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;

        if (lineEnd == end || ! parseField (position, lineEnd, field))
            return false;

        position = lineEnd + 1;
    }

    SupportState parsed;
    parsed.firstSeenMs = fields[1];
    parsed.nextDueMs = fields[2];
    parsed.lastSeenMs = fields[3];
    parsed.dismissed = (fields[4] == 1);

    if (fields[0] != formatVersion || position != end || (fields[4] != 0 && fields[4] != 1)
        || parsed.firstSeenMs <= 0 || parsed.nextDueMs < parsed.firstSeenMs || parsed.lastSeenMs < parsed.firstSeenMs)
        return false;

    state = parsed;
    return true;
}

bool SupportStateStore::readState (SupportState& state) const
{
    const auto file = getScheduleFile();

    if (file == juce::File())
        return false;

    switch (pathKind (file))
    {
        case PathKind::absent:      return true;    // not yet initialised: state stays as given
        case PathKind::other:       return false;   // a link, folder or device is never read
        case PathKind::regularFile: break;
    }

    juce::MemoryBlock contents;

    return readSmallFile (file, maxFileBytes, contents)
        && parseState (static_cast<const char*> (contents.getData()), contents.getSize(), state);
}

bool SupportStateStore::writeState (const SupportState& state)
{
    const auto file = getScheduleFile();

    if (file == juce::File())
        return false;

    // Only a regular file is ever replaced: a link put in its place is refused rather than
    // silently swapped for a file, and so is a folder.
    const auto kind = pathKind (file);

    if (kind == PathKind::other || (kind == PathKind::regularFile && ! file.hasWriteAccess()))
        return false;

    // Every write happens under the state lock, so one fixed name for the temporary file is
    // safe, and an interrupted write leaves at most this one file behind, reused next time.
    const auto temporary = folder.getChildFile (juce::String (scheduleFileName) + ".tmp");
    const auto text = formatState (state);

    return replaceFileContents (file, temporary, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool SupportStateStore::tryBeginShowing (int64_t nowMs)
{
    if (holdsVisibleLock())
        return false;

    if (folder == juce::File() || ! isAcceptedTime (nowMs) || ! folder.createDirectory())
        return false;

    // Held until this function returns, on every path.
    const auto stateLock = openLockedFile (folder.getChildFile (stateLockName));

    if (! stateLock)
        return false;

    SupportState state;

    if (! readState (state) || state.dismissed || nowMs < state.lastSeenMs)
        return false;

    state.lastSeenMs = nowMs;

    if (state.firstSeenMs == 0)
    {
        state.firstSeenMs = nowMs;
        state.nextDueMs = nowMs + intervalMs;
        state.dismissed = false;
        writeState (state);
        return false;
    }

    if (nowMs < state.nextDueMs)
    {
        writeState (state);
        return false;
    }

    auto visible = openLockedFile (folder.getChildFile (visibleLockName));

    if (! visible || ! writeState (state))
        return false;

    visibleLock = std::move (visible);
    return true;
}

bool SupportStateStore::recordResponse (int64_t nowMs, bool dontShowAgain)
{
    if (! holdsVisibleLock())
        return false;

    const auto stateLock = openLockedFile (folder.getChildFile (stateLockName));
    SupportState state;

    if (! stateLock || ! readState (state) || state.firstSeenMs == 0)
        return false;

    if (state.dismissed)
        return true;

    if (! dontShowAgain)
    {
        if (nowMs < state.lastSeenMs || ! isAcceptedTime (nowMs))
            return false;

        state.nextDueMs = nowMs + intervalMs;
    }

    state.lastSeenMs = juce::jmax (state.lastSeenMs, nowMs);
    state.dismissed = dontShowAgain;
    return writeState (state);
}
} // namespace quillbourne::release
