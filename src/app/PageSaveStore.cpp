#include "app/PageSaveStore.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "app/SaveGame.h"
#include "engine/core/TextEcho.h"

namespace {

// The page's storage, through the script's Module.pageStorage. Each returns a string the
// caller frees: the saved text with a leading "+", "-" when nothing is saved, or "!" and why
// it cannot be read; for writing, "" or why not.
// clang-format off
EM_JS(int, pinfall_page_storage_offered, (), {
    return Module.pageStorage ? 1 : 0;
});

EM_JS(char*, pinfall_page_storage_read, (const char* key), {
    var answer;
    try {
        var text = Module.pageStorage.read(UTF8ToString(key));
        answer = text === null ? "-" : "+" + text;
    } catch (error) {
        answer = "!" + String(error && error.message || error);
    }
    return allocateUTF8(answer);
});

EM_JS(char*, pinfall_page_storage_write, (const char* key, const char* text), {
    var answer = "";
    try {
        Module.pageStorage.write(UTF8ToString(key), UTF8ToString(text));
    } catch (error) {
        answer = String(error && error.message || error) || "the page's storage refused it";
    }
    return allocateUTF8(answer);
});
// clang-format on

// Takes a string the page's script allocated.
std::string Taken(char* text) {
    std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    return owned == nullptr ? std::string("!the page's storage gave no answer") : owned.get();
}

}  // namespace

namespace pinfall {

bool PageSaveStore::Offered() {
    return pinfall_page_storage_offered() != 0;
}

std::string PageSaveStore::Name() const {
    return "the page's saved game (" + TextEcho::Escaped(key_) + ")";
}

bool PageSaveStore::Read(std::string& bytes, bool& exists, std::string& error) {
    const std::string answer = Taken(pinfall_page_storage_read(key_.c_str()));
    exists = answer != "-";
    bytes.clear();
    if (!exists) {
        return true;
    }
    if (answer.empty() || answer[0] != '+') {
        error = Name() + ": cannot be read: " +
                TextEcho::Escaped(answer.empty() ? answer : answer.substr(1));
        return false;
    }
    if (answer.size() - 1 > SaveGame::kMaxBytes) {
        error = Name() + ": cannot be read: it is larger than a saved game can be";
        return false;
    }
    bytes = answer.substr(1);
    return true;
}

bool PageSaveStore::Write(std::string_view bytes, std::string& error) {
    const std::string answer =
        Taken(pinfall_page_storage_write(key_.c_str(), std::string(bytes).c_str()));
    if (!answer.empty()) {
        error = Name() + ": cannot be replaced: " + TextEcho::Escaped(answer);
        return false;
    }
    return true;
}

}  // namespace pinfall
