#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pinfall {

// Reading and writing the files a run is given or asked to make (scenes, timelines, dumps,
// screenshots), checked the whole way: only a regular file of bounded size is read, and a
// write counts as done only once the file has been closed without an error.
class OutsideFile {
  public:
    // Reads the regular file at `path` whole, refusing directories, devices, FIFOs and
    // sockets, and files over `maxBytes`. The file is opened without blocking and checked
    // through the opened descriptor, so what is checked is what is read. `what` names the
    // kind of file in messages ("the input timeline"). On failure `error` says why, naming
    // the path, and `out` is empty.
    static bool Read(const std::string& path, std::size_t maxBytes, std::string_view what,
                     std::string& out, std::string& error);

    // Writes `bytes` as the whole content of `path` (created or truncated). Short writes are
    // continued, and the file is closed before this reports success; a regular file left
    // half-written by a failure is removed. On failure `error` says why, naming the path.
    static bool Write(const std::string& path, std::string_view bytes, std::string& error);

    // Replaces the content of `path` with `bytes` so that no reader ever finds it torn: the
    // bytes go to a new temporary file in the same folder, are flushed to the disk and the
    // file is renamed into place. With a `backupPath`, what `path` held before is first kept
    // there, replaced the same way. On failure `error` says why, naming the path; the
    // temporary files are removed, and `path` and the backup are left as they were.
    static bool WriteReplacing(const std::string& path, std::string_view bytes,
                               const std::string& backupPath, std::string& error);

    // "64 MiB", "16 MiB", "512 KiB": a limit as people read it.
    static std::string SizeText(std::size_t bytes);
};

}  // namespace pinfall
