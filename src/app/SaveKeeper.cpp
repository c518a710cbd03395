/*
 * Ties a running scene to its save store. Open reads the store, checks the save and puts its
 * progress onto the scene, giving back a keeper or an error; after that, AfterFrame watches the
 * purchases and calls Save at intervals. Open itself writes nothing to the store.
 */
#include "app/SaveKeeper.h"

#include <cstdio>
#include <vector>

#include "app/Console.h"
#include "engine/core/TextEcho.h"
#include "platform/core/Scene.h"

namespace pinfall {

SaveKeeper::SaveKeeper(std::unique_ptr<SaveStore> store, Scene& scene, std::string levelHash)
    : store_(std::move(store)), scene_(scene), progress_(scene), level_(std::move(levelHash)) {}

std::unique_ptr<SaveKeeper> SaveKeeper::Open(std::unique_ptr<SaveStore> store, Scene& scene,
                                             const std::string& levelHash, std::string& error) {
    // Taken now because the store is moved into the keeper below, before the refusals that need
    // the name.
    const std::string name = store->Name();
    std::string bytes;
    bool exists = false;
    if (!store->Read(bytes, exists, error)) {
        return nullptr;
    }
    std::unique_ptr<SaveKeeper> keeper(new SaveKeeper(std::move(store), scene, levelHash));
    if (!exists) {
        return keeper;
    }
    const std::string refusal = name + ": cannot continue this saved game: ";
    SaveGame save;
    if (!SaveGame::Read(bytes, save, error)) {
        error = refusal + error;
        return nullptr;
    }
    if (save.level != levelHash) {
        error = refusal + "it is the save of another level (" + TextEcho::Escaped(save.level) +
                "), not of this one (" + levelHash + ")";
        return nullptr;
    }
    std::vector<std::string> problems;
    if (!keeper->progress_.Restore(save.progress, problems)) {
        // Relies on Restore giving at least one problem whenever it returns false, as front()
        // needs a vector that is not empty.
        error = refusal + TextEcho::Escaped(problems.front());
        for (std::size_t i = 1; i < problems.size(); ++i) {
            error += "\n" + name + ": " + TextEcho::Escaped(problems[i]);
        }
        return nullptr;
    }
    keeper->settings_ = save.settings;
    keeper->continued_ = true;
    return keeper;
}

void SaveKeeper::SettleSettings(int& effectsVolume, int& musicVolume, std::string& quality) {
    if (continued_) {
        effectsVolume = settings_.effectsVolume;
        musicVolume = settings_.musicVolume;
        quality = settings_.quality;
    } else {
        settings_ = {effectsVolume, musicVolume, quality};
    }
}

void SaveKeeper::AfterFrame() {
    progress_.Observe();
    if (scene_.GetTime().time >= nextSave_) {
        // Counting on from the due time keeps the rhythm: a save made at 30.4 leaves the next due
        // at 60, not 60.4. The step is taken even if Save fails, so a failed write is tried again
        // after the usual wait.
        nextSave_ += kEverySeconds;
        Save();
    }
}

bool SaveKeeper::Save() {
    SaveGame save;
    save.level = level_;
    save.progress = progress_.Snapshot();
    save.settings = settings_;
    std::string error;
    if (!store_->Write(save.Write(), error)) {
        Console::Line(stderr, "pinfall: the game was not saved: " + error +
                                  "; the last good save is left as it was, and the game goes "
                                  "on");
        return false;
    }
    return true;
}

}  // namespace pinfall
