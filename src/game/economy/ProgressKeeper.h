#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/economy/PaidZone.h"
#include "game/economy/SavedProgress.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Object;
class Scene;

// The player's progress in one run, as a saved game keeps it: it learns every paid zone of
// the level when the scene starts (those in areas not yet open included), notes each
// purchase in the order it was made, and can read the progress off the scene or put a
// saved one back onto a fresh scene. It only reads the scene between frames, except while
// it restores; the scene must outlive it.
class ProgressKeeper {
  public:
    // Learns the zones of a started scene before its first frame.
    explicit ProgressKeeper(Scene& scene);

    // Puts `saved` onto the scene before its first frame: the wallet opens at the saved
    // cash, each bought zone and upgrade is delivered in purchase order as its purchase
    // delivered it (without the help arrow or an announcement), each hiring point hires its
    // paid helpers at its first frame after the free one, and what was paid toward the
    // other zones comes off their prices. False, with one line per fault in `problems`, for
    // a progress this level cannot have had: a zone it does not have, a purchase of the wrong
    // kind, made twice or of a zone not open at its turn, more hires than a point offers, a
    // payment of a whole price or more. After false the scene must not be played.
    bool Restore(const SavedProgress& saved, std::vector<std::string>& problems);

    // Notes the purchases of the frame that just ended; call after every frame.
    void Observe();

    // The progress as it stands: the wallet with the piles lying by the tills or flying to
    // the cash counter, the purchases so far in order, and what has been paid toward each
    // zone not bought.
    SavedProgress Snapshot() const;

    // A zone's name in a save: the object names from the top of the scene down, "/"
    // between, and "#2", "#3", ... after a name that earlier siblings share.
    static std::string PathOf(const Object& object);

  private:
    using Kind = SavedProgress::Kind;

    // One paid zone of the level, as the keeper follows it.
    struct Zone {
        Ref<PaidZone> zone;
        std::string path;
        Kind kind = Kind::Zone;
        float levelCost = 0.0f;     // the price the level sets (of one hire, for a hiring point)
        int hireLimit = 0;          // a hiring point's hires in all, the free one included
        bool bought = false;        // an unlock zone or upgrade delivered
        int paidHires = 0;          // a hiring point's hires beyond the free one
        float restoredPaid = 0.0f;  // what a saved game paid toward it, put back at start
    };

    // The zone named `path`, or null.
    Zone* Find(const std::string& path);
    // Checks the whole of `saved` against the level before anything changes.
    void Check(const SavedProgress& saved, std::vector<std::string>& problems);
    void NotePurchase(std::size_t zone);

    Scene& scene_;
    std::vector<Zone> zones_;
    std::vector<std::size_t> purchases_;  // indices into zones_, in purchase order
};

}  // namespace pinfall
