/*
 * Gives the support schedule its Windows file access: finding its folder, taking exclusive locks,
 * classifying a path, and reading or replacing a small file. Failures come back as an empty value,
 * false or PathKind::other. Opened files are checked through their handle, so the object tested is
 * the one then locked or read. A lock lasts as long as its handle stays open, while reads and
 * replacements close their handles before returning.
 */
#include "SupportFiles.h"

#include "ReleaseSettings.h"

#if JUCE_WINDOWS

#include <windows.h>
#include <shlobj.h>

namespace quillbourne::release
{
namespace
{
HANDLE toHandle (LockedFile::NativeHandle handle) noexcept
{
    return reinterpret_cast<HANDLE> (handle);
}

std::wstring widePath (const juce::File& file)
{
    return file.getFullPathName().toWideCharPointer();
}

// A symbolic link or junction in place of one of our files is never followed: reading,
// locking or writing through it would touch a file somewhere else.
bool isReparsePointOrFolder (HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info {};

    // If the handle can't be queried, it counts as unsuitable, so callers refuse it.
    if (! GetFileInformationByHandle (handle, &info))
        return true;

    return (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0
        || GetFileType (handle) != FILE_TYPE_DISK;
}

bool writeAll (HANDLE handle, const char* data, size_t size)
{
    while (size > 0)
    {
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 MiB: 2.5
        // MiB takes at least three calls.
        const auto chunk = static_cast<DWORD> (juce::jmin<size_t> (size, 1u << 20));
        DWORD written = 0;

        // A successful call that wrote nothing must also end the loop, or size would never reach
        // zero.
        if (! WriteFile (handle, data, chunk, &written, nullptr) || written == 0)
            return false;

        data += written;
        size -= written;
    }

    return true;
}
} // namespace

// The member is reset before the handle is closed, so a second call does nothing.
void LockedFile::close() noexcept
{
    // Closing the handle releases the LockFileEx lock.
    if (handle != invalidHandle)
        CloseHandle (toHandle (std::exchange (handle, invalidHandle)));
}

juce::File sharedSupportFolder()
{
    WCHAR path[MAX_PATH + 1] = {};

    if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_APPDATA, FALSE))
        return {};

    if (path[0] == 0)
        return {};

    const auto roaming = juce::File (juce::String (path));

    if (! roaming.isDirectory())
        return {};

    // This only builds the path; neither folder is created here.
    return roaming.getChildFile (makerNameCaps()).getChildFile (sharedFolderName());
}

LockedFile openLockedFile (const juce::File& file)
{
    if (file == juce::File())
        return {};

    // Sharing read and write lets a second instance open the file too and fail at the lock
    // instead. Without delete sharing, the file can't be deleted or renamed while it is held.
    const auto handle = CreateFileW (widePath (file).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return {};

    // Everyone locks the single byte at offset 0. Windows allows locking past the end of a file,
    // so a newly created empty file works.
    OVERLAPPED firstByte {};

    if (isReparsePointOrFolder (handle)
        || ! LockFileEx (handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &firstByte))
    {
        CloseHandle (handle);
        return {};
    }

    return LockedFile (reinterpret_cast<LockedFile::NativeHandle> (handle));
}

PathKind pathKind (const juce::File& file)
{
    if (file == juce::File())
        return PathKind::absent;

    const auto attributes = GetFileAttributesW (widePath (file).c_str());

    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        // Only a missing file or folder counts as absent. An error such as access denied gives
        // other, because readState treats absent as a fresh schedule that may be initialised.
        const auto error = GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PathKind::absent
                                                                                : PathKind::other;
    }

    if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return PathKind::other;

    return PathKind::regularFile;
}

bool readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& contents)
{
    if (file == juce::File())
        return false;

    const auto handle = CreateFileW (widePath (file).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    auto ok = ! isReparsePointOrFolder (handle);
    contents.setSize (maxBytes + 1, true);    // one spare byte tells a too-large file
    size_t total = 0;

    // With maxBytes 160 the buffer holds 161 bytes. A 160-byte file ends on a read of zero bytes
    // and passes; a longer one brings total to 161, which stops the loop and fails the size check.
    while (ok && total <= maxBytes)
    {
        DWORD got = 0;
        const auto wanted = static_cast<DWORD> (maxBytes + 1 - total);

        if (! ReadFile (handle, static_cast<char*> (contents.getData()) + total, wanted, &got, nullptr))
            ok = false;
        else if (got == 0)
            break;

        total += got;
    }

    CloseHandle (handle);
    ok = ok && total <= maxBytes;
    // Once the file has been opened, a failure leaves contents empty, never partly filled.
    contents.setSize (ok ? total : 0);
    return ok;
}

bool replaceFileContents (const juce::File& target, const juce::File& temporary,
                          const void* data, size_t size,
                          const std::function<void()>& beforeReplace)
{
    // Equal paths must be refused, since the delete below would remove the target itself.
    if (target == juce::File() || temporary == juce::File() || target == temporary)
        return false;

    const auto temporaryPath = widePath (temporary);
    const auto targetPath = widePath (target);

    // A stale leftover from an interrupted write (or a link planted in its place) goes first;
    // CREATE_NEW then guarantees a fresh file that nothing else shares.
    DeleteFileW (temporaryPath.c_str());

    const auto handle = CreateFileW (temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    // The data is flushed before the rename, so the new name shouldn't point at unwritten
    // contents.
    auto ok = writeAll (handle, static_cast<const char*> (data), size) && FlushFileBuffers (handle);
    // CloseHandle comes first in the expression so that it runs even after a failed write. The
    // file was opened without sharing, so it must be closed before it can be moved.
    ok = CloseHandle (handle) && ok;

    // At this point the temporary file is complete and the target still has its old contents.
    if (ok && beforeReplace != nullptr)
        beforeReplace();

    ok = ok && MoveFileExW (temporaryPath.c_str(), targetPath.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);

    if (! ok)
    {
        DeleteFileW (temporaryPath.c_str());
        return false;
    }

    return true;
}
} // namespace quillbourne::release

#endif
