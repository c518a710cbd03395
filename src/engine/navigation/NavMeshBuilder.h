#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/navigation/TileCacheAllocator.h"
#include "engine/navigation/TileCacheCompressor.h"
#include "engine/navigation/TileCacheMeshProcess.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavigationWorld.h"

class dtTileCache;
class dtNavMesh;

namespace pinfall {

class Scene;
class NavSurface;
class ObstacleCarver;

// The ground of the navigation mesh: a grid of tiles laid out over the scene's walkable
// surfaces when the mesh is built, each tile's ground layers cut from the surfaces over it
// and handed to the tile cache, and cut again when a surface joins or leaves.
class NavMeshBuilder {
  public:
    NavMeshBuilder(Scene& scene, const NavMeshSettings& settings);
    ~NavMeshBuilder();
    NavMeshBuilder(const NavMeshBuilder&) = delete;
    NavMeshBuilder& operator=(const NavMeshBuilder&) = delete;

    // Lays out the grid over the placed surfaces and sets up the tile cache and the mesh;
    // false when no surface is placed. Throws std::runtime_error saying why when the ground
    // cannot be laid out.
    bool Start();
    // Takes in the scene's active surfaces and builds every tile's ground.
    void BuildGround();
    // The tile cache and the mesh, once started (null before).
    dtTileCache* TileCache() const { return tileCache_; }
    dtNavMesh* NavMesh() const { return navMesh_; }

    // The load-time check of one surface (see NavigationCore::CheckSurface).
    void CheckSurface(const NavSurface& surface, std::vector<std::string>& problems);

    // Once started: a surface joins or leaves the ground, and the tiles it reaches are
    // queued to be cut again.
    void SurfaceEnabled(NavSurface& surface);
    void SurfaceDisabled(NavSurface& surface);
    // Tiles wait to have their ground cut again.
    bool HasDirtyGround() const { return !groundQueue_.empty(); }
    // Cuts the next queued tile's ground again; the obstacles over it go back in through
    // `carver`, whose carving rebuilds the tile (a tile without any is rebuilt here).
    void ReplaceNextDirtyTile(ObstacleCarver& carver);

  private:
    // The world-space box of a surface as it joined the mesh.
    struct SurfaceRecord {
        NavSurface* surface = nullptr;
        float corners[8 * 3] = {};
        Vec3 boundsMin;
        Vec3 boundsMax;
    };
    // One cut layer of a ground tile, ready for the tile cache.
    struct LayerData {
        unsigned char* data = nullptr;
        int size = 0;
    };
    // The tile grid over the placed walkable surfaces.
    struct Grid {
        float origin[3] = {};
        float tileWorldSize = 0.0f;
        float heightMin = 0.0f;
        float heightMax = 0.0f;
        std::int64_t tilesX = 0;
        std::int64_t tilesZ = 0;
    };
    // False when there is no placed surface; `problem` set when the ground cannot be laid out.
    bool PlanGrid(Grid& grid, std::string& problem) const;
    bool ComputeGrid();
    void CutGroundTile(int tx, int tz, std::vector<LayerData>& layers);
    void ReplaceGroundTile(int tx, int tz, ObstacleCarver& carver);
    void MarkGroundDirty(Vec3 boundsMin, Vec3 boundsMax);
    void SnapshotSurface(NavSurface& surface, SurfaceRecord& record) const;

    Scene& scene_;
    const NavMeshSettings& settings_;
    TileCacheAllocator allocator_;
    TileCacheCompressor compressor_;
    TileCacheMeshProcess meshProcess_;
    dtTileCache* tileCache_ = nullptr;
    dtNavMesh* navMesh_ = nullptr;

    // The grid of tiles, fixed at build: it covers every placed surface, active or not.
    float origin_[3] = {};
    float tileWorldSize_ = 0.0f;
    float heightMin_ = 0.0f;
    float heightMax_ = 0.0f;
    int tilesX_ = 0;
    int tilesZ_ = 0;

    bool groundChecked_ = false;  // the load-time grid check ran for this scene

    std::vector<SurfaceRecord> surfaces_;
    std::vector<std::uint8_t> groundDirty_;
    std::deque<int> groundQueue_;
};

}  // namespace pinfall
