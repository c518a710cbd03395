#pragma once

#include <string>
#include <string_view>

#include "app/SaveStore.h"

namespace pinfall {

// A saved game in a file: read as any file from outside (a regular file within the save's
// size limit), and replaced atomically (a temporary file in the same folder renamed into
// place), the previous save kept beside it as FILE.bak.
class FileSaveStore : public SaveStore {
  public:
    explicit FileSaveStore(std::string path) : path_(std::move(path)) {}

    std::string Name() const override;
    bool Read(std::string& bytes, bool& exists, std::string& error) override;
    bool Write(std::string_view bytes, std::string& error) override;

    // Where the save before the last one is kept.
    std::string BackupPath() const { return path_ + ".bak"; }

  private:
    std::string path_;
};

}  // namespace pinfall
