#pragma once

#include <memory>
#include <string>

#include "app/SaveGame.h"
#include "app/SaveStore.h"
#include "game/economy/ProgressKeeper.h"

namespace pinfall {

class Scene;

// The saved game of a run (--save): it continues the game a store holds, if it holds one,
// and keeps the store up to date every kEverySeconds of game time and at quit. What it
// keeps is the player's progress (ProgressKeeper) and settings, not the moment.
class SaveKeeper {
  public:
    static constexpr double kEverySeconds = 30.0;

    // Opens the save for a started scene before its first frame, `levelHash` naming the
    // level being played. A save there is read, checked and put onto the scene; none there
    // starts a new game. Null, with `error` naming the save and saying what is wrong, for a
    // save that cannot be read or used (another level's, a newer version's, truncated or
    // nonsense): the run must then stop without playing, and nothing has been written.
    static std::unique_ptr<SaveKeeper> Open(std::unique_ptr<SaveStore> store, Scene& scene,
                                            const std::string& levelHash, std::string& error);

    // After every frame: notes the purchases, and saves when kEverySeconds of game time have
    // passed since the last time.
    void AfterFrame();
    // Saves now. A save that cannot be written is reported on the standard error, with the
    // last good save left as it was, and the game goes on; false then.
    bool Save();

    // The cash a save made now would keep: the wallet with the piles on their way to it.
    float Cash() const { return progress_.Snapshot().cash; }

    // Whether the run continues a saved game (false for one that starts the save).
    bool Continued() const { return continued_; }
    const SaveGame::Settings& Settings() const { return settings_; }
    // The settings a window run plays with: a continued game's own, put into the three
    // values; a new save keeps the values given (the command line's) instead.
    void SettleSettings(int& effectsVolume, int& musicVolume, std::string& quality);
    // What the next save keeps as the player's settings (the settings panel's).
    void SetSettings(const SaveGame::Settings& settings) { settings_ = settings; }

  private:
    SaveKeeper(std::unique_ptr<SaveStore> store, Scene& scene, std::string levelHash);

    std::unique_ptr<SaveStore> store_;
    Scene& scene_;
    ProgressKeeper progress_;
    std::string level_;
    SaveGame::Settings settings_;
    bool continued_ = false;
    double nextSave_ = kEverySeconds;
};

}  // namespace pinfall
