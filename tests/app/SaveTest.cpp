// --save: a game saved mid-way continues with what the player had built; a save that does
// not fit the level is refused and left as it is; a save that cannot be written leaves the
// last good one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

using pinfall::test::ProgramRun;

// Runs `command` through the shell, stopped after two minutes, and collects what it printed.
ProgramRun Shell(const std::string& command) {
    return pinfall::test::RunShell("timeout 120 " + command);
}

ProgramRun Pinfall(const std::string& args) {
    return Shell(std::string(PINFALL_EXE) + " " + args);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of this test's own under the test temporary folder, empty.
fs::path Folder(const std::string& name) {
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("save-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What a dump shows of the player's progress: each paid zone still there with its price,
// each lane's upgrade and activity, the helpers at work and the wallet.
struct Progress {
    std::map<std::string, double> prices;
    std::map<std::string, std::string> lanes;
    int helpers = 0;
    double wallet = -1.0;
};

void Collect(const Json& object, const std::string& path, Progress& out) {
    const std::string here =
        path.empty() ? object.value("name", "") : path + "/" + object.value("name", "");
    if (const auto components = object.find("components"); components != object.end()) {
        for (const char* zone : {"UnlockZone", "Upgrade", "SpawnHelper"}) {
            if (components->contains(zone)) {
                out.prices[here] = (*components)[zone].value("_cost", -1.0);
            }
        }
        if (components->contains("Track")) {
            out.lanes[here] =
                std::string(object.value("active", true) ? "open" : "closed") +
                ((*components)["Track"].value("_isUpgraded", false) ? ", upgraded" : "");
        }
        for (const char* helper : {"BallHelper", "BoxHelper"}) {
            out.helpers += components->contains(helper) ? 1 : 0;
        }
        if (components->contains("Player")) {
            out.wallet = (*components)["Player"].value("_cash", -1.0);
        }
    }
    for (const Json& child : object.value("children", Json::array())) {
        Collect(child, here, out);
    }
}

Progress ProgressInDump(const fs::path& dump) {
    Progress progress;
    const Json scene = Json::parse(ReadFile(dump));
    for (const Json& object : scene["objects"]) {
        Collect(object, "", progress);
    }
    return progress;
}

TEST(Save, AGameSavedMidwayContinuesWithItsZonesHiresCashAndPayments) {
    const fs::path folder = Folder("midway");
    const fs::path save = folder / "alley.json";
    // Some time after 12 minutes the autopilot has opened lanes and the cafe, hired helpers
    // and paid part of the next purchase; piles lie by the tills. The exact moment moves with
    // the balance, so the run stops at the first of a few moments where that holds (not on
    // a 30 s autosave, where the backup would equal the save).
    std::string saved;
    Json progress;
    for (int seconds = 745; seconds <= 925 && !(progress.is_object() && !progress["paid"].empty());
         seconds += 15) {
        if (seconds % 30 == 0) {
            continue;
        }
        // Each try starts a new game: --save would continue the last try's.
        fs::remove(save);
        fs::remove(folder / "alley.json.bak");
        const ProgramRun first = Pinfall(
            "--headless --autopilot --seconds " + std::to_string(seconds) + " --seed 1 --save " +
            save.string() + " --dump " + (folder / "first.json").string());
        ASSERT_EQ(first.status, 0) << first.output;
        saved = ReadFile(save);
        progress = Json::parse(saved);
    }
    ASSERT_GE(progress["bought"].size(), 5u) << saved;
    ASSERT_GE(progress["paid"].size(), 1u) << saved;
    bool hired = false;
    for (const Json& purchase : progress["bought"]) {
        hired = hired || purchase["kind"] == "hire";
    }
    ASSERT_TRUE(hired) << saved;
    // The piles waiting by the tills and those flying went into the saved cash.
    const Progress before = ProgressInDump(folder / "first.json");
    EXPECT_GE(progress["cash"].get<double>(), before.wallet);
    // The save before the last one, 30 game seconds earlier, is kept beside it.
    EXPECT_TRUE(Json::accept(ReadFile(folder / "alley.json.bak")));
    EXPECT_NE(ReadFile(folder / "alley.json.bak"), saved);

    // Started again, the alley is as it was built, with the wallet at the saved cash; a few
    // frames later the save reads the same.
    const ProgramRun again = Pinfall("--headless --seconds 0.05 --save " + save.string() +
                                     " --dump " + (folder / "again.json").string());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(ReadFile(save), saved);
    EXPECT_EQ(ReadFile(folder / "alley.json.bak"), saved);
    const Progress after = ProgressInDump(folder / "again.json");
    EXPECT_EQ(after.prices, before.prices);
    EXPECT_EQ(after.lanes, before.lanes);
    EXPECT_EQ(after.helpers, before.helpers);
    EXPECT_EQ(after.wallet, progress["cash"].get<double>());
    // Nothing bought then is for sale again, no lane is shut, and the sounds of a purchase
    // were not played again.
    EXPECT_NE(again.output.find("zone-fanfare 0"), std::string::npos) << again.output;

    // The autopilot plays on from there and its books balance from the saved cash.
    const ProgramRun on =
        Pinfall("--headless --autopilot --seconds 120 --seed 2 --save " + save.string());
    EXPECT_EQ(on.status, 0) << on.output;
    EXPECT_NE(on.output.find("money check  ok"), std::string::npos) << on.output;
}

TEST(Save, WithoutASaveFileTheGameStartsAfreshAndStartsTheSave) {
    const fs::path folder = Folder("fresh");
    const fs::path save = folder / "new.json";
    const ProgramRun run = Pinfall("--headless --seconds 0.05 --save " + save.string());
    ASSERT_EQ(run.status, 0) << run.output;
    const Json written = Json::parse(ReadFile(save));
    EXPECT_EQ(written["cash"], 0);
    EXPECT_EQ(written["bought"], Json::array());
    EXPECT_EQ(written["settings"],
              Json::parse(R"({"effectsVolume": 70, "musicVolume": 70, "quality": "auto"})"));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"new.json"});
}

// One broken save: how it is made from a good one, and what the refusal must say.
struct Broken {
    std::string fault;
    std::function<std::string(Json)> make;
    std::vector<std::string> words;
};

// `save` with `key` set to `value`.
std::function<std::string(Json)> With(const std::string& key, Json value) {
    return [key, value](Json save) {
        save[key] = value;
        return save.dump();
    };
}

TEST(Save, ASaveThatDoesNotFitIsRefusedNamingTheFileAndNothingIsOverwritten) {
    const fs::path folder = Folder("broken");
    const fs::path good = folder / "good.json";
    ASSERT_EQ(Pinfall("--headless --seconds 0.05 --save " + good.string()).status, 0);
    const Json fresh = Json::parse(ReadFile(good));
    const Json lane2 = {{"zone", "Unlock zones/Zone lane 2"}, {"kind", "zone"}};
    const Json cafe = {{"zone", "Unlock zones/Zone cafe"}, {"kind", "zone"}};
    const Json hire = {{"zone", "Hiring points/Ball helper hire point"}, {"kind", "hire"}};
    const Json hiringOpen = {lane2,
                             cafe,
                             {{"zone", "Unlock zones/Zone lane 3"}, {"kind", "zone"}},
                             {{"zone", "Unlock zones/Zone ball helpers"}, {"kind", "zone"}}};
    auto hires = [&](int count) {
        Json bought = hiringOpen;
        for (int i = 0; i < count; ++i) {
            bought.push_back(hire);
        }
        return bought;
    };
    const std::vector<Broken> rows = {
        {"another level's",
         With("level", "fnv1a-64:0123456789abcdef"),
         {"it is the save of another level (fnv1a-64:0123456789abcdef), not of this one"}},
        {"a newer version", With("version", 2), {"save format version 2, newer than this game"}},
        {"truncated",
         [](Json save) { return save.dump(2).substr(0, 40); },
         {"after 40 bytes: it is truncated"}},
        {"empty", [](Json) { return std::string(); }, {"the file is empty"}},
        {"not JSON", [](Json) { return std::string("cash=100\n"); }, {"it is not a save: parse"}},
        {"a list, not an object",
         [](Json) { return std::string("[1, 2]"); },
         {"expected a JSON object, found a list"}},
        {"another program's JSON",
         With("format", "bowling scores"),
         {"format: 'bowling scores' is not 'pinfall save'"}},
        {"cash as words", With("cash", "lots"), {"cash: expected an amount of money", "a string"}},
        {"cash below 0", With("cash", -5), {"cash: expected an amount", "the number -5"}},
        {"a key no save has", With("cahs", 100), {"cahs: no save has this key"}},
        {"a zone the level does not have",
         With("bought", Json::array({{{"zone", "Unlock zones/Zone pool"}, {"kind", "zone"}}})),
         {"bought[0]: the level has no paid zone 'Unlock zones/Zone pool'"}},
        {"a purchase of the wrong kind",
         With("bought", Json::array({{{"zone", "Lane 1/Upgrade zone"}, {"kind", "zone"}}})),
         {"bought[0]: 'Lane 1/Upgrade zone' is upgrade, not zone"}},
        {"a kind no purchase has",
         With("bought", Json::array({{{"zone", "Lane 1/Upgrade zone"}, {"kind", "gift"}}})),
         {"bought[0].kind: 'gift' is not zone, upgrade or hire"}},
        {"a zone bought twice",
         With("bought", Json::array({lane2, lane2})),
         {"bought[1]: 'Unlock zones/Zone lane 2' is bought a second time"}},
        {"a zone bought before anything opened it",
         With("bought", Json::array({cafe})),
         {"bought[0]: 'Unlock zones/Zone cafe' is not open at its turn"}},
        {"more hires than the point offers",
         With("bought", hires(3)),
         {"bought[6]: 'Hiring points/Ball helper hire point' hires 3 helpers for pay; it offers "
          "2"}},
        {"a payment of the whole price",
         [&](Json save) {
             save["bought"] = Json::array({lane2});
             save["paid"] = Json::array({{{"zone", "Unlock zones/Zone cafe"}, {"paid", 285}}});
             return save.dump();
         },
         {"paid[0]: 285 paid toward 'Unlock zones/Zone cafe', whose price is 285"}},
        {"a payment toward a zone not open",
         With("paid", Json::array({{{"zone", "Unlock zones/Zone cafe"}, {"paid", 5}}})),
         {"paid[0]: 'Unlock zones/Zone cafe' is not open with the purchases saved"}},
        {"a payment toward a zone bought",
         [&](Json save) {
             save["bought"] = Json::array({lane2});
             save["paid"] = Json::array({{{"zone", "Unlock zones/Zone lane 2"}, {"paid", 5}}});
             return save.dump();
         },
         {"paid[0]: 'Unlock zones/Zone lane 2' is bought, yet paid toward"}},
        {"a quality the game does not have",
         With("settings", {{"quality", "ultra"}}),
         {"settings.quality: 'ultra' is not auto, high, medium or low"}},
        {"a volume past 100",
         With("settings", {{"musicVolume", 101}}),
         {"settings.musicVolume: expected a whole number from 0 to 100, found the number 101"}},
    };
    for (const Broken& row : rows) {
        SCOPED_TRACE(row.fault);
        const fs::path save = folder / "save.json";
        const std::string bytes = row.make(fresh);
        WriteFile(save, bytes);
        const ProgramRun run = Pinfall("--headless --seconds 1 --save " + save.string());
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(save.string() + ": cannot continue this saved game: "),
                  std::string::npos)
            << run.output;
        for (const std::string& word : row.words) {
            EXPECT_NE(run.output.find(word), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find("frames "), std::string::npos) << "it played:\n" << run.output;
        EXPECT_EQ(ReadFile(save), bytes);
        EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"good.json", "save.json"}));
    }
    // A progress that fits the level loads (the table's saves differ from it in one fault).
    WriteFile(folder / "save.json", With("bought", hires(2))(fresh));
    const ProgramRun fits =
        Pinfall("--headless --seconds 1 --save " + (folder / "save.json").string());
    EXPECT_EQ(fits.status, 0) << fits.output;
}

// Makes `folder` refuse new files for as long as it lives: unwritable by its mode, and
// (for root, whom modes do not stop) immutable where the file system allows it.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        ::chmod(folder.c_str(), 0555);
        if (::geteuid() == 0) {
            SetImmutable(true);
        }
    }
    ~ReadOnlyFolder() {
        SetImmutable(false);
        ::chmod(folder_.c_str(), 0755);
    }
    // Whether a new file there is refused indeed.
    bool Holds() const {
        const fs::path probe = folder_ / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            return true;
        }
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

  private:
    void SetImmutable(bool on) {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            return;
        }
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    fs::path folder_;
};

TEST(Save, ASaveThatCannotBeWrittenLeavesTheLastGoodOneAndTheGameGoesOn) {
    struct Row {
        std::string fault;
        std::string prefix;  // what the run starts under
        bool readOnly;
        std::string why;
    };
    // A disk that takes no byte more: the file size limit of the process at 0 (with the
    // signal it would raise ignored), so that every write fails as on a full disk.
    const std::vector<Row> rows = {
        {"a full disk", "bash -c \"trap '' XFSZ; ulimit -f 0; exec \\\"\\$0\\\" \\\"\\$@\\\"\" ",
         false, "writing failed"},
        {"a read-only folder", "", true, "cannot make a file beside it"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        const fs::path folder = Folder("unwritable");
        const fs::path save = folder / "save.json";
        ASSERT_EQ(Pinfall("--headless --seconds 0.05 --save " + save.string()).status, 0);
        const std::string good = ReadFile(save);
        std::unique_ptr<ReadOnlyFolder> locked;
        if (row.readOnly) {
            locked = std::make_unique<ReadOnlyFolder>(folder);
            if (!locked->Holds()) {
                GTEST_SKIP() << "this machine's file system lets a read-only folder be written";
            }
        }
        // 31 s: the save at 30 s and the one at the end both fail.
        const ProgramRun run =
            Shell(row.prefix + PINFALL_EXE + " --headless --seconds 31 --save " + save.string());
        locked.reset();
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("frames 1860, game seconds 31.000"), std::string::npos)
            << run.output;
        const std::string said = "pinfall: the game was not saved: " + save.string() +
                                 ": cannot be replaced: " + row.why;
        const std::size_t first = run.output.find(said);
        EXPECT_NE(first, std::string::npos) << run.output;
        EXPECT_NE(run.output.find(said, first + 1), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("the last good save is left as it was, and the game goes on"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(ReadFile(save), good);
        // No half-written file left beside it.
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"save.json"});
    }
}

}  // namespace
