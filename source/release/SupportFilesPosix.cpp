#include "SupportFiles.h"

#include "ReleaseSettings.h"

#if ! JUCE_WINDOWS

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbourne::release
{
namespace
{
// Every open refuses a symbolic link at the last path component and never leaks into a child
// process the host may start.
int openWithoutFollowing (const juce::File& file, int flags, mode_t mode = 0)
{
    for (;;)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), flags | O_NOFOLLOW | O_CLOEXEC, mode);

        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

void closeDescriptor (int fd) noexcept
{
    // A close interrupted by a signal has still released the descriptor on Linux: never retry.
    ::close (fd);
}

bool isRegularFile (int fd)
{
    struct stat info {};
    return ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
}

// Open-file-description locks (or flock where those do not exist) belong to this one open
// file, not to the process: two instances inside one host process then exclude each other,
// and closing some other descriptor of the same file cannot drop the lock, both of which
// classic fcntl record locks get wrong.
bool lockFirstByteWithoutWaiting (int fd)
{
   #if defined (F_OFD_SETLK)
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;

    if (::fcntl (fd, F_OFD_SETLK, &lock) == 0)
        return true;

    if (errno != EINVAL)    // EINVAL: a kernel without these locks; flock has the same meaning
        return false;
   #endif

    return ::flock (fd, LOCK_EX | LOCK_NB) == 0;
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        data += written;
        size -= static_cast<size_t> (written);
    }

    return true;
}

bool syncToDisk (int fd)
{
    while (::fsync (fd) != 0)
        if (errno != EINTR)
            return false;

    return true;
}

// Makes a completed rename survive a power cut. Some file systems refuse to sync a folder;
// the new contents are in place either way, so the outcome does not change the result.
void syncFolder (const juce::File& folder)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        syncToDisk (fd);
        closeDescriptor (fd);
    }
}
} // namespace

void LockedFile::close() noexcept
{
    if (handle != invalidHandle)
        closeDescriptor (static_cast<int> (std::exchange (handle, invalidHandle)));
}

juce::File sharedSupportFolder()
{
    // On Linux this is $XDG_CONFIG_HOME as listed in ~/.config/user-dirs.dirs, else ~/.config.
    const auto applicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (applicationData == juce::File() || ! applicationData.isDirectory())
        return {};

    return applicationData.getChildFile (makerNameCaps()).getChildFile (sharedFolderName());
}

LockedFile openLockedFile (const juce::File& file)
{
    if (file == juce::File())
        return {};

    // Non-blocking open: a pipe placed at the path must not stall the message thread.
    const auto fd = openWithoutFollowing (file, O_RDWR | O_CREAT | O_NONBLOCK, 0644);

    if (fd < 0)
        return {};

    if (! isRegularFile (fd) || ! lockFirstByteWithoutWaiting (fd))
    {
        closeDescriptor (fd);
        return {};
    }

    return LockedFile (static_cast<LockedFile::NativeHandle> (fd));
}

PathKind pathKind (const juce::File& file)
{
    if (file == juce::File())
        return PathKind::absent;

    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? PathKind::absent : PathKind::other;

    return S_ISREG (info.st_mode) ? PathKind::regularFile : PathKind::other;
}

bool readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& contents)
{
    if (file == juce::File())
        return false;

    const auto fd = openWithoutFollowing (file, O_RDONLY | O_NONBLOCK);

    if (fd < 0)
        return false;

    auto ok = isRegularFile (fd);
    contents.setSize (maxBytes + 1, true);    // one spare byte tells a too-large file
    size_t total = 0;

    while (ok && total <= maxBytes)
    {
        const auto got = ::read (fd, static_cast<char*> (contents.getData()) + total, maxBytes + 1 - total);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
        {
            ok = (got == 0);
            break;
        }

        total += static_cast<size_t> (got);
    }

    closeDescriptor (fd);
    ok = ok && total <= maxBytes;
    contents.setSize (ok ? total : 0);
    return ok;
}

bool replaceFileContents (const juce::File& target, const juce::File& temporary,
                          const void* data, size_t size,
                          const std::function<void()>& beforeReplace)
{
    if (target == juce::File() || temporary == juce::File() || target == temporary)
        return false;

    // A stale leftover from an interrupted write (or a link planted in its place) goes first;
    // the exclusive create below then guarantees a fresh regular file that nothing else shares.
    ::unlink (temporary.getFullPathName().toRawUTF8());

    const auto fd = openWithoutFollowing (temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);

    if (fd < 0)
        return false;

    auto ok = writeAll (fd, static_cast<const char*> (data), size) && syncToDisk (fd);
    ok = (::close (fd) == 0) && ok;

    if (ok && beforeReplace != nullptr)
        beforeReplace();

    ok = ok && ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }

    syncFolder (target.getParentDirectory());
    return true;
}
} // namespace quillbourne::release

#endif
