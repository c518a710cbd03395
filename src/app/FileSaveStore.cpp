#include "app/FileSaveStore.h"

#include <sys/stat.h>

#include <cerrno>

#include "app/SaveGame.h"
#include "engine/core/OutsideFile.h"
#include "engine/core/TextEcho.h"

namespace pinfall {

std::string FileSaveStore::Name() const {
    return TextEcho::Escaped(path_);
}

bool FileSaveStore::Read(std::string& bytes, bool& exists, std::string& error) {
    struct stat status {};
    // Nothing there at all is a game not saved yet; anything else (a dangling link too) is
    // read as a file from outside, and refused unless it is a save.
    if (::lstat(path_.c_str(), &status) != 0 && errno == ENOENT) {
        exists = false;
        bytes.clear();
        return true;
    }
    exists = true;
    return OutsideFile::Read(path_, SaveGame::kMaxBytes, "a saved game", bytes, error);
}

bool FileSaveStore::Write(std::string_view bytes, std::string& error) {
    return OutsideFile::WriteReplacing(path_, bytes, BackupPath(), error);
}

}  // namespace pinfall
