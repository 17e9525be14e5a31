// The operating system's side of the host's files, one file for each system:
// system_posix.cpp, system_win32.cpp, system_wasi.cpp (the WebAssembly build, which has
// no signals, no other processes and writes no folders of output). Private to host/files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

// Opens for reading, or for writing with FLAGS (O_CREAT and the like), in binary; a call
// that a signal broke off is made again unless the signal asks the host to stop.
// -1 with errno when it fails.
int openForReading(const std::filesystem::path& path);
int openForWriting(const std::filesystem::path& path, int flags);

// Waits until the descriptor is ready to read or write, or a caught signal arrives
// (Interrupted): a signal that comes just before a read on a silent pipe would
// otherwise wait with it. Regular files are ready at once.
void awaitReady(int fd, bool toWrite);

// A new temporary file open for writing (-1 with errno when it cannot be made).
// `complete`, called once it is whole and before it is closed, keeps it: where the
// system can, a temporary is removed however the process ends until then.
int openTemporary(const std::filesystem::path& path, std::function<void()>& complete);

// This process, as a temporary's name tells it; whether a process that named one has
// ended (false where that cannot be told).
long long processId();
bool processEnded(long long pid);

// The file a symbolic link names, through every link on the way: the one a whole-file
// write replaces.
std::filesystem::path linkedFile(const std::filesystem::path& link);

// A file as the system knows it, whatever name or link reaches it: device and inode,
// on Windows the volume and file index.
struct FileKey {
    unsigned long long volume = 0, index = 0;
    bool operator==(const FileKey&) const = default;
};
bool fileKey(const std::filesystem::path& path, FileKey& key);

// Lets the owner remove what a folder of ours holds, a read-only one too.
void allowRemoving(const std::filesystem::path& folder);

// What the output folder asks (not in the WebAssembly build).

// The mount a folder is on, as far as a rename can go: two mounts of one file system
// (a bind mount) have one device but no rename between them; 0 when it cannot be told.
unsigned long long mountOf(const std::filesystem::path& path);

// An entry itself (a link not followed): false where it cannot be had, and on Windows,
// where no folder is exchanged whole.
struct Identity {
    unsigned long long device = 0, inode = 0;
    unsigned mode = 0;  // permissions
    bool folder = false;
};
bool identify(const std::filesystem::path& path, Identity& id);
inline bool sameFile(const Identity& a, const Identity& b) { return a.device == b.device && a.inode == b.inode; }
bool hardLink(const std::filesystem::path& from, const std::filesystem::path& to);
// The two swapped in one rename; false, with nothing moved, where the system cannot.
bool exchangeFolders(const std::filesystem::path& a, const std::filesystem::path& b);
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
void setMode(const std::filesystem::path& path, unsigned mode);

// A lock file held for a run. `tryLockFile` makes and locks it: false when another run holds
// it, or the one locked was removed by its holder meanwhile; throws InputError naming
// DESTINATION when it cannot be made. `releaseLockFile` removes it while still held (a waiter
// then finds it gone) and unlocks it.
struct HeldLock {
    std::intptr_t handle = -1;
};
bool tryLockFile(const std::filesystem::path& path, const std::filesystem::path& destination, HeldLock& lock);
void releaseLockFile(const std::filesystem::path& path, HeldLock& lock);
// A tenth of a second, or Interrupted.
void pauseOrStop();
