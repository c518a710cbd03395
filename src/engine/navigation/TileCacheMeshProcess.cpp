/*
 * Turns each polygon's area into its flag: an area other than DT_TILECACHE_WALKABLE_AREA gives 0,
 * which fails a filter that requires kWalkablePolyFlag.
 */
#include "engine/navigation/TileCacheMeshProcess.h"

#include <DetourNavMeshBuilder.h>
#include <DetourTileCacheBuilder.h>

namespace pinfall {

void TileCacheMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                                   unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? kWalkablePolyFlag : 0;
    }
}

}  // namespace pinfall
