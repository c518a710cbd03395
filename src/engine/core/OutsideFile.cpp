#include "engine/core/OutsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/TextEcho.h"

namespace pinfall {

namespace {

std::string Reason(int error) {
    switch (error) {
        case ENOENT:
            return "no such file";
        case EACCES:
            return "permission denied";
        case EISDIR:
            return "is a directory, not a file";
        case ENOSPC:
            return "no space left on the device";
        case EFBIG:
            return "the file would be larger than this system lets a file be";
        case EROFS:
            return "the file system is read-only";
        case EPERM:
            return "not permitted";
        default:
            return std::strerror(error);
    }
}

// Called only after the regular-file test has failed, so the last line covers whatever kinds
// remain.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe (FIFO)";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// Closes `fd` on every way out of a scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    // Closes now and reports the close's own error (0 when it went well).
    int Close() {
        const int fd = fd_;
        // Given up before closing, so the destructor cannot close the same number again after it
        // may have been reused.
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Writes all of `bytes` to `fd`, going on after interruptions; 0, or the errno of the
// failure (EIO for a write that took nothing).
int WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

// Uses the largest unit that divides evenly, so nothing is rounded: 1572864 gives "1536 KiB" and
// 1000 gives "1000 bytes".
std::string OutsideFile::SizeText(std::size_t bytes) {
    if (bytes % (1024u * 1024u) == 0) {
        return std::to_string(bytes / (1024u * 1024u)) + " MiB";
    }
    if (bytes % 1024u == 0) {
        return std::to_string(bytes / 1024u) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

bool OutsideFile::Read(const std::string& path, std::size_t maxBytes, std::string_view what,
                       std::string& out, std::string& error) {
    // Cleared first, so the early refusals leave it empty; failures after reading begins clear it
    // again.
    out.clear();
    const std::string named = TextEcho::Escaped(path);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        error = named + ": cannot read " + std::string(what) + ": " + Reason(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        error = named + ": cannot read " + std::string(what) + ": " + Reason(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = named + ": " + std::string(what) + " must be a regular file; this is " +
                KindOf(status.st_mode);
        return false;
    }
    const auto size = static_cast<unsigned long long>(status.st_size);
    const std::string refusal =
        "; the limit for " + std::string(what) + " is " + SizeText(maxBytes);
    if (size > maxBytes) {
        error = named + ": the file is " + std::to_string(size) + " bytes" + refusal;
        return false;
    }
    // At most one byte past the limit, in case the file grew since it was measured.
    out.assign(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t filled = 0;
    // The spare byte lets an unchanged file end with a read of 0: 10 bytes leave an 11-byte buffer
    // one short. If the file grew and fills all 11 with a limit of 16, the buffer becomes min(17,
    // 22) = 17; filling that too ends the loop and is refused below.
    while (filled < out.size()) {
        const ssize_t n = ::read(fd.Get(), out.data() + filled, out.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = named + ": reading " + std::string(what) + " failed: " + Reason(errno);
            out.clear();
            return false;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
        if (filled == out.size() && filled <= maxBytes) {
            out.resize(std::min(maxBytes + 1, out.size() * 2));  // the file grew: read on
        }
    }
    // The file may also have shrunk, so the unread zero padding is cut off.
    out.resize(filled);
    if (out.size() > maxBytes) {
        error = named + ": the file grew past the limit while it was read" + refusal;
        out.clear();
        return false;
    }
    return true;
}

bool OutsideFile::Write(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string named = TextEcho::Escaped(path);
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd.Get() < 0) {
        error = named + ": cannot be written: " + Reason(errno);
        return false;
    }
    struct stat status {};
    const bool regular = ::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode);
    auto fail = [&](int code) {
        error = named + ": writing failed: " + Reason(code);
        if (regular) {
            ::unlink(path.c_str());  // a torn file would pass for the real thing
        }
        return false;
    };
    if (const int code = WriteAll(fd.Get(), bytes); code != 0) {
        return fail(code);
    }
    if (const int code = fd.Close(); code != 0) {
        return fail(code);
    }
    return true;
}

namespace {

// The largest file whose earlier content WriteReplacing keeps as the backup.
constexpr std::size_t kMaxBackupBytes = 64u * 1024u * 1024u;

// Writes `bytes` to a new file beside `path` and flushes it to the disk; the new file's
// name in `temporary`. On failure the new file is gone and `reason` says why.
bool WriteTemporary(const std::string& path, std::string_view bytes, std::string& temporary,
                    std::string& reason) {
    int opened = -1;
    // A name of this process's own; one left by an earlier run that crashed is skipped.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".writing-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        opened =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (opened >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (opened < 0) {
        reason = "cannot make a file beside it: " + Reason(errno);
        return false;
    }
    Descriptor fd(opened);
    auto fail = [&](int code, const char* step) {
        reason = std::string(step) + ": " + Reason(code);
        ::unlink(temporary.c_str());
        return false;
    };
    if (const int code = WriteAll(fd.Get(), bytes); code != 0) {
        return fail(code, "writing failed");
    }
    // On the disk before the rename, so that a crash leaves the old file or the whole new one.
    if (::fsync(fd.Get()) != 0) {
        return fail(errno, "writing failed");
    }
    if (const int code = fd.Close(); code != 0) {
        return fail(code, "writing failed");
    }
    return true;
}

}  // namespace

bool OutsideFile::WriteReplacing(const std::string& path, std::string_view bytes,
                                 const std::string& backupPath, std::string& error) {
    const std::string named = TextEcho::Escaped(path);
    std::string temporary;
    std::string reason;
    if (!WriteTemporary(path, bytes, temporary, reason)) {
        error = named + ": cannot be replaced: " + reason;
        return false;
    }
    struct stat status {};
    if (!backupPath.empty() && ::stat(path.c_str(), &status) == 0) {
        // The earlier content is copied, not moved, so that `path` is never missing.
        std::string earlier;
        std::string backupTemporary;
        std::string readError;
        if (!Read(path, kMaxBackupBytes, "the file to keep as the backup", earlier, readError)) {
            ::unlink(temporary.c_str());
            error = readError;
            return false;
        }
        bool kept = WriteTemporary(backupPath, earlier, backupTemporary, reason);
        if (kept && ::rename(backupTemporary.c_str(), backupPath.c_str()) != 0) {
            reason = "renaming failed: " + Reason(errno);
            ::unlink(backupTemporary.c_str());
            kept = false;
        }
        if (!kept) {
            ::unlink(temporary.c_str());
            error = TextEcho::Escaped(backupPath) + ": the backup cannot be written: " + reason;
            return false;
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        error = named + ": cannot be replaced: renaming failed: " + Reason(code);
        return false;
    }
    // The rename itself on the disk: best effort, as some file systems cannot flush a folder.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    Descriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) {
        ::fsync(dir.Get());
    }
    return true;
}

}  // namespace pinfall
