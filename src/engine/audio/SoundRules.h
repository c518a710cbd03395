#pragma once

#include <string>
#include <vector>

namespace pinfall {

// What the sound observer listens for, named by component classes and their fields as the
// scene files spell them, so that it follows the game without the game knowing about sound.
// The defaults are the alley's own classes; a class a scene does not use costs nothing.
struct SoundRules {
    // A figure that carries items on a stack: a new child of its hand point is a pick-up.
    struct Carrier {
        std::string type;  // the class, or a base of it
        float volume = 1.0f;
    };
    std::vector<Carrier> carriers = {{"Player", 0.8f}, {"Helper", 0.35f}};
    // The field of a carrier that holds its hand point.
    std::string handField = "_itemPoint";

    // A lane: a ball that arrives under its rack box and then lies still has come to rest.
    std::string rackType = "Track";
    std::string rackField = "_pointBall";

    // A door: each of these fields holds a leaf; a still leaf that starts turning swings.
    std::string doorType = "Door";
    std::vector<std::string> leafFields = {"_enter", "_exit"};

    // Paid zones: one that was for sale (active) and is then destroyed has been bought.
    std::vector<std::string> zoneTypes = {"UnlockZone", "Upgrade"};

    // The wallet's display: the first text label on the parent of this field's transform
    // (or below it) shows the amount; each rise of the number is money in.
    std::string walletType = "UI";
    std::string walletField = "_cash";

    // Any world text that changes to this plays the cheer.
    std::string strikeText = "STRIKE!";
};

}  // namespace pinfall
