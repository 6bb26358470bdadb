#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

// The operating-system services behind the support reminder's shared schedule: the per-user
// folder, an exclusive non-blocking file lock, careful reads and atomic replaces of small files,
// and the wall clock. SupportFilesPosix.cpp and SupportFilesWindows.cpp implement them with the
// same meaning, so the schedule logic above never sees a platform difference.
namespace quillbourne::release
{
/** An open file that holds an exclusive lock on its first byte for as long as it stays open.
    The lock belongs to this handle (not to the process), so two holders in one host process
    exclude each other just as two processes do; closing the handle releases it. */
class LockedFile
{
public:
    LockedFile() = default;
    ~LockedFile() { close(); }

    LockedFile (LockedFile&& other) noexcept : handle (std::exchange (other.handle, invalidHandle)) {}

    LockedFile& operator= (LockedFile&& other) noexcept
    {
        if (this != &other)
        {
            close();
            handle = std::exchange (other.handle, invalidHandle);
        }

        return *this;
    }

    bool isValid() const noexcept { return handle != invalidHandle; }
    explicit operator bool() const noexcept { return isValid(); }

    /** Closes the file, which releases the lock. Does nothing when not open. */
    void close() noexcept;

    /** A POSIX descriptor or a Windows HANDLE; both platforms use -1 for "none". */
    using NativeHandle = std::intptr_t;
    static constexpr NativeHandle invalidHandle = -1;

    /** Takes ownership of an open, locked native handle. */
    explicit LockedFile (NativeHandle lockedHandle) noexcept : handle (lockedHandle) {}

private:
    NativeHandle handle = invalidHandle;

    JUCE_DECLARE_NON_COPYABLE (LockedFile)
};

/** The maker's shared folder inside the user's application-data folder ("QUILLBOURNE/Shared").
    Empty when the system reports no such folder or it does not exist; the "Shared" folder
    itself is only created when something is written. */
juce::File sharedSupportFolder();

/** Opens or creates `file` for reading and writing and takes an exclusive lock on its first
    byte without waiting. Invalid when the file cannot be opened, is a symbolic link (a reparse
    point on Windows) or anything but a regular file, or another holder has the lock. */
LockedFile openLockedFile (const juce::File& file);

/** Wall-clock time in milliseconds since the Unix epoch. */
inline int64_t currentTimeMs()
{
    return juce::Time::currentTimeMillis();
}

/** What is at a path, without following a symbolic link at its last component. */
enum class PathKind
{
    absent,         // nothing there
    regularFile,
    other           // a link, reparse point, folder, device, pipe, or an unreadable entry
};

PathKind pathKind (const juce::File& file);

/** Reads a whole regular file of at most `maxBytes` bytes into `contents`. Fails, without
    waiting, for links, anything that is not a regular file, larger files and read errors. */
bool readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& contents);

/** Replaces `target` with `size` bytes so that a crash at any moment leaves either the old or the
    new contents: the bytes go to `temporary` (a sibling, recreated from scratch), reach the disk,
    and are then moved over `target` in one step. A leftover `temporary` is removed on failure.

    `beforeReplace`, when given, runs after the new contents are on disk and before the move; it
    lets a test stop the process at the one moment a crash could matter. */
bool replaceFileContents (const juce::File& target, const juce::File& temporary,
                          const void* data, size_t size,
                          const std::function<void()>& beforeReplace = nullptr);
} // namespace quillbourne::release
