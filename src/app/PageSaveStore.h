#pragma once

#include <string>
#include <string_view>

#include "app/SaveStore.h"

namespace pinfall {

// A saved game in the browser page's storage (localStorage), as text under one key, the
// save before it kept under the key with ".bak" added. The page's script does the storing
// (web/page.js, Module.pageStorage): it knows whether the player chose a new game, in which
// case the save there reads as none until the new game writes its own. Built for the browser
// only.
class PageSaveStore : public SaveStore {
  public:
    explicit PageSaveStore(std::string key) : key_(std::move(key)) {}

    // Whether this program runs in a page that keeps saves (false under node).
    static bool Offered();

    std::string Name() const override;
    bool Read(std::string& bytes, bool& exists, std::string& error) override;
    bool Write(std::string_view bytes, std::string& error) override;

  private:
    std::string key_;
};

}  // namespace pinfall
