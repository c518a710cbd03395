#pragma once

#include <DetourTileCache.h>

namespace pinfall {

// The polygon flag every walkable polygon carries; the query filters ask for it.
inline constexpr unsigned short kWalkablePolyFlag = 1;

// Gives the polygons of every rebuilt tile their flags: walkable ground is walkable.
class TileCacheMeshProcess : public dtTileCacheMeshProcess {
  public:
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override;
};

}  // namespace pinfall
