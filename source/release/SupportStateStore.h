#pragma once

#include "SupportFiles.h"

#include <cstdint>
#include <limits>

namespace quillbourne::release
{
/** The support reminder's schedule, shared by every instance for the same user. Times are
    wall-clock milliseconds since the Unix epoch. All zero means "not yet initialised". */
struct SupportState
{
    int64_t firstSeenMs = 0;    // when an editor was first on screen
    int64_t nextDueMs = 0;      // earliest time the card may show again
    int64_t lastSeenMs = 0;     // latest look at the schedule; guards against a clock set back
    bool dismissed = false;     // "Don't show again"

    bool operator== (const SupportState& other) const noexcept
    {
        return firstSeenMs == other.firstSeenMs && nextDueMs == other.nextDueMs
            && lastSeenMs == other.lastSeenMs && dismissed == other.dismissed;
    }
};

/** The schedule file and its two lock files in one folder. "support-state.lock" is held around
    every read-modify-write of "support-v1.txt"; "support-visible.lock" is held by the one store
    whose card is on screen, so that at most one instance on the machine shows it. Nothing here
    waits for a lock: a lock held elsewhere simply means "not now".

    The store never reads the clock itself; callers pass the time, so tests can step it freely. */
class SupportStateStore
{
public:
    /** Seven days: the only interval of the schedule. */
    static constexpr int64_t intervalMs = 604800000;

    /** Times outside 1 … (largest int64 − interval) are refused, so adding the interval can
        never overflow. */
    static constexpr int64_t latestAcceptedMs = std::numeric_limits<int64_t>::max() - intervalMs;
    static constexpr bool isAcceptedTime (int64_t ms) noexcept { return ms >= 1 && ms <= latestAcceptedMs; }

    /** The reader accepts no larger file. */
    static constexpr size_t maxFileBytes = 160;

    static constexpr const char* scheduleFileName = "support-v1.txt";
    static constexpr const char* stateLockName = "support-state.lock";
    static constexpr const char* visibleLockName = "support-visible.lock";

    /** An empty folder makes a store that never shows anything and never writes. */
    explicit SupportStateStore (juce::File folder);

    /** Releases the visible lock if this store holds it. */
    ~SupportStateStore();

    /** Looks at the schedule at `nowMs`: initialises it on first use, records the look, and
        returns true only when the card is due and this store took the visible lock (which it
        then keeps until releaseVisibleLock or destruction). */
    bool tryBeginShowing (int64_t nowMs);

    /** Records the user's answer to the visible card: postponed by seven days from `nowMs`, or
        dismissed for good. Needs the visible lock; false when nothing could be stored. The
        visible lock is kept either way, so a failed save can be retried. */
    bool recordResponse (int64_t nowMs, bool dontShowAgain);

    bool holdsVisibleLock() const noexcept { return visibleLock.isValid(); }
    void releaseVisibleLock() noexcept     { visibleLock.close(); }

    /** Reads the schedule into `state`. A missing file succeeds and leaves `state` untouched;
        a link, an unreadable, oversized or malformed file fails. */
    bool readState (SupportState& state) const;

    /** Replaces the schedule file atomically with `state`. */
    bool writeState (const SupportState& state);

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getScheduleFile() const;

    /** The exact bytes of the schedule file for `state`: five lines, each ended by a line feed. */
    static juce::String formatState (const SupportState& state);

    /** Parses the schedule file's bytes; false for anything formatState could not have written
        or whose times contradict each other. */
    static bool parseState (const char* data, size_t size, SupportState& state);

private:
    juce::File folder;
    LockedFile visibleLock;

    JUCE_DECLARE_NON_COPYABLE (SupportStateStore)
};
} // namespace quillbourne::release
