#pragma once

#include <string>
#include <string_view>

namespace pinfall {

// Where a saved game's bytes are kept between runs: a file on a desktop (FileSaveStore);
// in a browser, the page's storage. The save's form and meaning are SaveGame's and
// SaveKeeper's; a store only keeps bytes.
class SaveStore {
  public:
    virtual ~SaveStore() = default;

    // The save as messages name it (the file's path).
    virtual std::string Name() const = 0;
    // The saved bytes. True with `exists` false when nothing was saved yet; false with
    // `error` when the save is there but cannot be read.
    virtual bool Read(std::string& bytes, bool& exists, std::string& error) = 0;
    // Replaces the save with `bytes` whole, keeping the one before it. False with `error`
    // when that fails; the last good save is then left as it was.
    virtual bool Write(std::string_view bytes, std::string& error) = 0;
};

}  // namespace pinfall
