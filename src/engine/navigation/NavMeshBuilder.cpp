/*
 * Turns the scene's walkable boxes into tiled ground for Detour. Start plans a fixed grid over the
 * placed surfaces and sets up the tile cache and the mesh, then BuildGround records the active
 * surfaces and cuts each tile with Recast into compressed layers. Afterwards a surface that joins
 * or leaves changes the list of records and queues the tiles it reaches, and ReplaceNextDirtyTile
 * cuts them again one per call. Everything after Start relies on the grid it laid out, as tile
 * indices and the flags for queued tiles are counted in it.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <Recast.h>

#include "engine/core/TextEcho.h"
#include "engine/navigation/NavigationCore.h"
#include "engine/navigation/NavigationMath.h"
#include "engine/navigation/ObstacleCarver.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavSurface.h"

namespace pinfall {

namespace {

// Ground layers one tile may stack (floors above floors).
constexpr int kMaxLayers = 8;
// Obstacle pieces the tile cache holds at once.
constexpr int kMaxObstaclePieces = 4096;

// Doubles from 1 until v is reached, so 72 gives 128, 64 stays 64, and zero or less gives 1. v
// must not exceed 2^30, the largest power of two an int holds.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) {
        p <<= 1;
    }
    return p;
}

// Rounds up between powers of two; for a power of two it is exact, so 128 gives 7.
int Log2(int v) {
    int bits = 0;
    while ((1 << bits) < v) {
        ++bits;
    }
    return bits;
}

// The twelve triangles of a box over its corners, each wound so its normal points out (the
// slope test takes the winding as the facing, and scales may mirror the box).
void BoxTriangles(const float* corners, int tris[36]) {
    // Each row walks round one face, whose four corners share one bit of their number: 0, 2, 6, 4
    // have bit 0 clear and 1, 5, 7, 3 have it set. The corners must therefore be numbered with one
    // bit per box axis.
    static constexpr int kQuads[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    Vec3 centre;
    for (int i = 0; i < 8; ++i) {
        centre += NavigationMath::ToVec3(corners + i * 3) * 0.125f;
    }
    int n = 0;
    for (const auto& quad : kQuads) {
        const int pairs[2][3] = {{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}};
        for (const auto& tri : pairs) {
            const Vec3 a = NavigationMath::ToVec3(corners + tri[0] * 3);
            const Vec3 b = NavigationMath::ToVec3(corners + tri[1] * 3);
            const Vec3 c = NavigationMath::ToVec3(corners + tri[2] * 3);
            const Vec3 normal = Cross(b - a, c - a);
            const Vec3 outward = (a + b + c) / 3.0f - centre;
            // A normal pointing towards the centre means the winding is inward, and swapping the
            // last two corners reverses it. A dot product of exactly zero keeps the table's order.
            const bool flip = Dot(normal, outward) < 0.0f;
            tris[n++] = tri[0];
            tris[n++] = flip ? tri[2] : tri[1];
            tris[n++] = flip ? tri[1] : tri[2];
        }
    }
}

}  // namespace

NavMeshBuilder::NavMeshBuilder(Scene& scene, const NavMeshSettings& settings)
    : scene_(scene), settings_(settings) {}

// The body runs before the members are destroyed, so the allocator, compressor and mesh process
// that the cache was given in Start are still alive here. Both pointers are null if Start did not
// get that far, which Detour's free functions accept.
NavMeshBuilder::~NavMeshBuilder() {
    dtFreeTileCache(tileCache_);
    dtFreeNavMesh(navMesh_);
}

// Copies the box as the transform places it now. The record does not follow later moves of the
// object, so leaving the ground can mark the same tiles that joining did.
void NavMeshBuilder::SnapshotSurface(NavSurface& surface, SurfaceRecord& record) const {
    Vec3 corners[8];
    NavigationMath::BoxCorners(surface.GetTransform(), surface._center, surface._size, corners);
    for (int i = 0; i < 8; ++i) {
        record.corners[i * 3 + 0] = corners[i].x;
        record.corners[i * 3 + 1] = corners[i].y;
        record.corners[i * 3 + 2] = corners[i].z;
    }
    NavigationMath::Bounds(corners, record.boundsMin, record.boundsMax);
    record.surface = &surface;
}

// A true result alone does not mean a usable grid: it also comes back with `problem` filled in, so
// callers must test both. Inactive objects and disabled surfaces count too, which gives a surface
// enabled later its place in the fixed grid.
bool NavMeshBuilder::PlanGrid(Grid& grid, std::string& problem) const {
    bool any = false;
    Vec3 lo;
    Vec3 hi;
    for (const auto& object : scene_.Objects()) {
        if (object == nullptr || object->IsTemplate()) {
            continue;
        }
        for (const auto& component : object->Components()) {
            auto* surface = dynamic_cast<NavSurface*>(component.get());
            if (surface == nullptr) {
                continue;
            }
            SurfaceRecord record;
            SnapshotSurface(*surface, record);
            // Checked before the box is merged into the bounds, since one infinite or NaN corner
            // would spoil the extent of the whole ground.
            if (!NavigationMath::BoxInRange(record.boundsMin, record.boundsMax)) {
                problem = "the walkable surface on " + TextEcho::Named(object->Name()) +
                          " is not finite or reaches beyond " +
                          NavigationMath::NumberText(NavigationCore::kMaxCoordinate) +
                          " units from the origin";
                return true;
            }
            if (!any) {
                lo = record.boundsMin;
                hi = record.boundsMax;
                any = true;
            } else {
                lo = {std::min(lo.x, record.boundsMin.x), std::min(lo.y, record.boundsMin.y),
                      std::min(lo.z, record.boundsMin.z)};
                hi = {std::max(hi.x, record.boundsMax.x), std::max(hi.y, record.boundsMax.y),
                      std::max(hi.z, record.boundsMax.z)};
            }
        }
    }
    if (!any) {
        return false;
    }
    const float cs = settings_.cellSize;
    const float ch = settings_.cellHeight;
    grid.tileWorldSize = static_cast<float>(settings_.tileSize) * cs;
    grid.origin[0] = lo.x - cs;
    grid.origin[2] = lo.z - cs;
    // Heights are counted in whole cells from the base; a base just above a multiple of
    // the cell height puts floors at whole multiples exactly where they are (not a cell up).
    grid.heightMin = (std::floor(lo.y / ch) - 1.0f) * ch + 0.001f * ch;
    grid.heightMax = hi.y + settings_.agentHeight + ch;
    // For example, with cells 0.2 high and the lowest point at 0, the base is -0.1998. A floor at
    // 0 is then 0.999 cells up, rounds up to 1 and lands at 0.0002; from a base of -0.2 a tiny
    // rounding error could push it to cell 2.
    grid.origin[1] = grid.heightMin;
    // Counted in doubles: every input is bounded above, so the counts are exact and small
    // enough to compare before they become integers.
    const double tilesX = std::max(
        1.0, std::ceil((static_cast<double>(hi.x) + cs - grid.origin[0]) / grid.tileWorldSize));
    // The ground has one spare cell on either side. With cells of 0.25, tiles of 12 units and
    // ground from 0 to 30, the origin is -0.25 and (30 + 0.25 + 0.25) / 12 = 2.54, so 3 tiles.
    const double tilesZ = std::max(
        1.0, std::ceil((static_cast<double>(hi.z) + cs - grid.origin[2]) / grid.tileWorldSize));
    if (tilesX * tilesZ > static_cast<double>(NavigationCore::kMaxTiles)) {
        problem = "the walkable ground spans " + NavigationMath::NumberText(hi.x - lo.x) + " x " +
                  NavigationMath::NumberText(hi.z - lo.z) + " units, " +
                  NavigationMath::NumberText(tilesX) + " x " + NavigationMath::NumberText(tilesZ) +
                  " navigation tiles of " + NavigationMath::NumberText(grid.tileWorldSize) +
                  " units; the mesh holds at most " + std::to_string(NavigationCore::kMaxTiles) +
                  " tiles";
        return true;
    }
    grid.tilesX = static_cast<std::int64_t>(tilesX);
    grid.tilesZ = static_cast<std::int64_t>(tilesZ);
    return true;
}

// Plans into a local grid and copies it to the members at the end, so they stay untouched when
// there is no surface or when the plan's problem is thrown.
bool NavMeshBuilder::ComputeGrid() {
    Grid grid;
    std::string problem;
    if (!PlanGrid(grid, problem)) {
        return false;
    }
    if (!problem.empty()) {
        throw std::runtime_error("navigation: the mesh cannot be built: " + problem);
    }
    std::copy(grid.origin, grid.origin + 3, origin_);
    tileWorldSize_ = grid.tileWorldSize;
    heightMin_ = grid.heightMin;
    heightMax_ = grid.heightMax;
    // Each count is at least 1 and their product is within kMaxTiles, so neither can be larger
    // than kMaxTiles.
    tilesX_ = static_cast<int>(grid.tilesX);
    tilesZ_ = static_cast<int>(grid.tilesZ);
    return true;
}

// Adds to `problems` instead of throwing. The surface's own box is checked on each call, the grid
// over the whole scene once per builder.
void NavMeshBuilder::CheckSurface(const NavSurface& surface, std::vector<std::string>& problems) {
    SurfaceRecord record;
    SnapshotSurface(const_cast<NavSurface&>(surface), record);
    if (!NavigationMath::BoxInRange(record.boundsMin, record.boundsMax)) {
        problems.push_back("the walkable box is not finite or reaches beyond " +
                           NavigationMath::NumberText(NavigationCore::kMaxCoordinate) +
                           " units from the origin");
        return;
    }
    // A surface with a bad box has returned above without setting groundChecked_, so a later
    // surface can still start the grid check. Templates don't start it either, as PlanGrid leaves
    // them out.
    if (groundChecked_ || surface.GetObject().IsTemplate()) {
        return;
    }
    groundChecked_ = true;
    Grid grid;
    std::string problem;
    if (PlanGrid(grid, problem) && !problem.empty()) {
        problems.push_back(problem);
    }
}

// Call it once per builder, before any ground is built or marked: it allocates into tileCache_ and
// navMesh_ without freeing what they held. When it throws, whatever was allocated stays in those
// members for the destructor to free.
bool NavMeshBuilder::Start() {
    if (!ComputeGrid()) {
        return false;
    }
    // The cache needs a slot for each layer, not each grid tile: a 3 x 3 grid takes 9 * 8 = 72.
    const int tileSlots = tilesX_ * tilesZ_ * kMaxLayers;

    dtTileCacheParams cacheParams{};
    cacheParams.orig[0] = origin_[0];
    cacheParams.orig[1] = origin_[1];
    cacheParams.orig[2] = origin_[2];
    cacheParams.cs = settings_.cellSize;
    cacheParams.ch = settings_.cellHeight;
    cacheParams.width = settings_.tileSize;
    cacheParams.height = settings_.tileSize;
    cacheParams.walkableHeight = settings_.agentHeight;
    cacheParams.walkableRadius = settings_.agentRadius;
    cacheParams.walkableClimb = settings_.agentMaxClimb;
    cacheParams.maxSimplificationError = 1.3f;
    cacheParams.maxTiles = tileSlots;
    cacheParams.maxObstacles = kMaxObstaclePieces;
    tileCache_ = dtAllocTileCache();
    if (dtStatusFailed(tileCache_->init(&cacheParams, &allocator_, &compressor_, &meshProcess_))) {
        throw std::runtime_error("navigation: cannot set up the tile cache");
    }

    dtNavMeshParams meshParams{};
    meshParams.orig[0] = origin_[0];
    meshParams.orig[1] = origin_[1];
    meshParams.orig[2] = origin_[2];
    meshParams.tileWidth = tileWorldSize_;
    meshParams.tileHeight = tileWorldSize_;
    // Detour packs the tile index, the polygon index and a salt into one 32-bit reference, and its
    // init refuses fewer than 10 salt bits, so tile and polygon share 22. For 72 slots, rounded up
    // to 128, that is 7 tile bits and 15 polygon bits, or 32768 polygons per tile. The cap of 14
    // leaves at least 8 bits, 256 polygons.
    const int tileBits = std::min(Log2(NextPowerOfTwo(tileSlots)), 14);
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (22 - tileBits);
    navMesh_ = dtAllocNavMesh();
    if (dtStatusFailed(navMesh_->init(&meshParams))) {
        throw std::runtime_error("navigation: cannot set up the navigation mesh");
    }
    groundDirty_.assign(static_cast<std::size_t>(tilesX_ * tilesZ_), 0);
    return true;
}

// Needs a successful Start. The grid was planned over inactive surfaces as well, but just the
// enabled ones on active objects give ground here.
void NavMeshBuilder::BuildGround() {
    for (const auto& object : scene_.Objects()) {
        if (object == nullptr || object->IsTemplate() || !object->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& component : object->Components()) {
            // The inMesh_ test keeps a surface that has already joined from being recorded twice.
            if (auto* surface = dynamic_cast<NavSurface*>(component.get());
                surface != nullptr && surface->Enabled() && !surface->inMesh_) {
                SurfaceRecord record;
                SnapshotSurface(*surface, record);
                surfaces_.push_back(record);
                surface->inMesh_ = true;
            }
        }
    }
    // Cutting begins once all the surfaces are recorded, because a tile's border also takes in
    // surfaces lying beyond its edge.
    std::vector<LayerData> layers;
    for (int tz = 0; tz < tilesZ_; ++tz) {
        for (int tx = 0; tx < tilesX_; ++tx) {
            layers.clear();
            CutGroundTile(tx, tz, layers);
            for (const LayerData& layer : layers) {
                if (dtStatusFailed(tileCache_->addTile(layer.data, layer.size,
                                                       DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                    // The cache takes over the data when addTile succeeds; after a failure it is
                    // still ours to free.
                    dtFree(layer.data);
                }
            }
            tileCache_->buildNavMeshTilesAt(tx, tz, navMesh_);
        }
    }
}

// Appends the tile's layers to `layers`, and the caller owns their data. With no surface over the
// tile, or when a Recast step fails, nothing is appended and the tile ends up without ground.
void NavMeshBuilder::CutGroundTile(int tx, int tz, std::vector<LayerData>& layers) {
    const float cs = settings_.cellSize;
    const float ch = settings_.cellHeight;
    // Rounded so that whole cells never allow more than the settings do: height and radius up,
    // climb down. With cells of 0.25 both ways, a height of 1.9 becomes 8 cells, a radius of 0.6
    // becomes 3 and a climb of 0.4 becomes 1.
    const int walkableHeight = static_cast<int>(std::ceil(settings_.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(settings_.agentMaxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(settings_.agentRadius / cs));
    // The extra cells show the erosion what lies past the tile's edge; without them it would
    // shrink the ground along each seam. A radius of 3 cells gives a border of 6, so a tile of 48
    // cells is cut from a field of 60.
    const int border = walkableRadius + 3;
    const int size = settings_.tileSize + border * 2;

    float bmin[3] = {origin_[0] + static_cast<float>(tx) * tileWorldSize_ - border * cs, heightMin_,
                     origin_[2] + static_cast<float>(tz) * tileWorldSize_ - border * cs};
    float bmax[3] = {bmin[0] + size * cs, heightMax_, bmin[2] + size * cs};
    const Vec3 tileMin{bmin[0], bmin[1], bmin[2]};
    const Vec3 tileMax{bmax[0], bmax[1], bmax[2]};

    rcContext context(false);
    rcHeightfield* solid = rcAllocHeightfield();
    // Recast's free functions accept null, so a failed allocation and a failed setup share one way
    // out, here and in the steps below.
    if (solid == nullptr ||
        !rcCreateHeightfield(&context, *solid, size, size, bmin, bmax, cs, ch)) {
        rcFreeHeightField(solid);
        return;
    }
    bool any = false;
    for (const SurfaceRecord& record : surfaces_) {
        if (!NavigationMath::OverlapsXZ(record.boundsMin, record.boundsMax, tileMin, tileMax)) {
            continue;
        }
        int tris[36];
        BoxTriangles(record.corners, tris);
        // Zero is Recast's unwalkable area, and marking changes just the triangles flat enough to
        // stand on. The sides, undersides and steep tops are still rasterized, so they block the
        // space they fill.
        unsigned char areas[12] = {};
        rcMarkWalkableTriangles(&context, settings_.agentMaxSlope, record.corners, 8, tris, 12,
                                areas);
        rcRasterizeTriangles(&context, record.corners, 8, tris, areas, 12, *solid, walkableClimb);
        any = true;
    }
    if (!any) {
        rcFreeHeightField(solid);
        return;
    }
    // The order matters: this filter can make spans walkable again, so the ledge filter has to run
    // after it or its verdicts would be undone.
    rcFilterLowHangingWalkableObstacles(&context, walkableClimb, *solid);
    rcFilterLedgeSpans(&context, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, walkableHeight, *solid);

    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    const bool compacted =
        compact != nullptr &&
        rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *solid, *compact);
    rcFreeHeightField(solid);
    // Taking the agent's radius off the edges here lets the crowd treat an agent as a point on the
    // mesh. `compacted` is tested first because `compact` may be null.
    if (!compacted || !rcErodeWalkableArea(&context, walkableRadius, *compact)) {
        rcFreeCompactHeightfield(compact);
        return;
    }
    rcHeightfieldLayerSet* layerSet = rcAllocHeightfieldLayerSet();
    const bool layered = layerSet != nullptr && rcBuildHeightfieldLayers(&context, *compact, border,
                                                                         walkableHeight, *layerSet);
    rcFreeCompactHeightfield(compact);
    if (!layered) {
        rcFreeHeightfieldLayerSet(layerSet);
        return;
    }
    // Layers beyond kMaxLayers are dropped, which keeps the count within the slots reserved in
    // Start and the array that ReplaceGroundTile reads the old tiles into.
    const int count = std::min(layerSet->nlayers, kMaxLayers);
    for (int i = 0; i < count; ++i) {
        const rcHeightfieldLayer& layer = layerSet->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour's second tile index runs along the world's z axis.
        header.ty = tz;
        header.tlayer = i;
        std::copy(layer.bmin, layer.bmin + 3, header.bmin);
        std::copy(layer.bmax, layer.bmax + 3, header.bmax);
        // The header stores these sizes in single bytes, so a tile must not be more than 255 cells
        // wide.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        LayerData out;
        // A layer that fails to compress is left out, and the others still go in.
        if (dtStatusSucceed(dtBuildTileCacheLayer(&compressor_, &header, layer.heights, layer.areas,
                                                  layer.cons, &out.data, &out.size))) {
            layers.push_back(out);
        }
    }
    rcFreeHeightfieldLayerSet(layerSet);
}

// The queue must not be empty, so ask HasDirtyGround first. The flag is cleared as the tile leaves
// the queue, which lets a later surface change queue it again.
void NavMeshBuilder::ReplaceNextDirtyTile(ObstacleCarver& carver) {
    const int index = groundQueue_.front();
    groundQueue_.pop_front();
    groundDirty_[static_cast<std::size_t>(index)] = 0;
    // Undoes the row-by-row numbering of MarkGroundDirty: in a grid 3 tiles wide, index 7 is tx 1,
    // tz 2.
    ReplaceGroundTile(index % tilesX_, index / tilesX_, carver);
}

void NavMeshBuilder::ReplaceGroundTile(int tx, int tz, ObstacleCarver& carver) {
    std::vector<LayerData> layers;
    CutGroundTile(tx, tz, layers);
    dtCompressedTileRef old[kMaxLayers];
    const int oldCount = tileCache_->getTilesAt(tx, tz, old, kMaxLayers);
    // The old layers must leave the cache before the new ones go in, as addTile refuses a second
    // tile at the same place and layer. Their data was handed over to the cache, which frees it.
    for (int i = 0; i < oldCount; ++i) {
        tileCache_->removeTile(old[i], nullptr, nullptr);
    }
    // Rebuilding visits just the layers the cache holds, so a layer that is gone would leave its
    // old mesh tile walkable. If a tile had 3 layers and now has 1, mesh layers 1 and 2 are
    // removed here, while layer 0 stays until its rebuild replaces it.
    for (int layer = static_cast<int>(layers.size()); layer < kMaxLayers; ++layer) {
        if (const dtTileRef ref = navMesh_->getTileRefAt(tx, tz, layer); ref != 0) {
            navMesh_->removeTile(ref, nullptr, nullptr);
        }
    }
    for (const LayerData& layer : layers) {
        if (dtStatusFailed(tileCache_->addTile(layer.data, layer.size, DT_COMPRESSEDTILE_FREE_DATA,
                                               nullptr))) {
            dtFree(layer.data);
        }
    }
    // Holes are carved per cut layer: obstacles over this tile go in again, and carving
    // them rebuilds the tile; a tile without obstacles is rebuilt here.
    const Vec3 tileMin{origin_[0] + tx * tileWorldSize_, 0.0f, origin_[2] + tz * tileWorldSize_};
    const Vec3 tileMax{tileMin.x + tileWorldSize_, 0.0f, tileMin.z + tileWorldSize_};
    if (!carver.RecarveOver(tileMin, tileMax)) {
        tileCache_->buildNavMeshTilesAt(tx, tz, navMesh_);
    }
}

void NavMeshBuilder::MarkGroundDirty(Vec3 boundsMin, Vec3 boundsMax) {
    // Must match the border in CutGroundTile: a smaller margin would miss neighbours whose cut
    // reaches this box, and their edges would go stale.
    const int border = static_cast<int>(std::ceil(settings_.agentRadius / settings_.cellSize)) + 3;
    const float margin = border * settings_.cellSize;
    // Clamped before it becomes an int: a box far outside the grid is no reason for an
    // out-of-range conversion.
    auto tileOf = [&](float v, float origin, int count) {
        const double tile = std::floor((static_cast<double>(v) - origin) / tileWorldSize_);
        // Written as a negated test so that NaN also ends up at tile 0.
        if (!(tile > 0.0)) {
            return 0;
        }
        // In a row of 3 tiles of 12 units starting at 0, v = 30 gives tile 2 and v = 500 gives 41,
        // held to 2. A box wholly off the grid therefore still marks the nearest edge tiles.
        return tile >= count - 1 ? count - 1 : static_cast<int>(tile);
    };
    // Tiles cut their ground with a border, so a surface reaches its neighbours' edges too.
    const int x0 = tileOf(boundsMin.x - margin, origin_[0], tilesX_);
    const int x1 = tileOf(boundsMax.x + margin, origin_[0], tilesX_);
    const int z0 = tileOf(boundsMin.z - margin, origin_[2], tilesZ_);
    const int z1 = tileOf(boundsMax.z + margin, origin_[2], tilesZ_);
    for (int tz = z0; tz <= z1; ++tz) {
        for (int tx = x0; tx <= x1; ++tx) {
            const int index = tz * tilesX_ + tx;
            // The flag keeps a tile in the queue at most once, however many surfaces touch it
            // before its turn.
            if (groundDirty_[static_cast<std::size_t>(index)] == 0) {
                groundDirty_[static_cast<std::size_t>(index)] = 1;
                groundQueue_.push_back(index);
            }
        }
    }
}

// Needs the grid from Start. The ground itself does not change here; it does when the queued tiles
// are cut.
void NavMeshBuilder::SurfaceEnabled(NavSurface& surface) {
    if (surface.inMesh_) {
        return;
    }
    SurfaceRecord record;
    SnapshotSurface(surface, record);
    // Turned away with inMesh_ still false, so disabling this surface later does nothing.
    if (!NavigationMath::BoxInRange(record.boundsMin, record.boundsMax)) {
        std::fprintf(stderr,
                     "navigation: the walkable surface on %s is not finite or reaches beyond %s "
                     "units from the origin; it is left out of the mesh\n",
                     TextEcho::Named(surface.GetObject().Name()).c_str(),
                     NavigationMath::NumberText(NavigationCore::kMaxCoordinate).c_str());
        return;
    }
    const float gridMaxX = origin_[0] + tilesX_ * tileWorldSize_;
    const float gridMaxZ = origin_[2] + tilesZ_ * tileWorldSize_;
    if (record.boundsMin.x < origin_[0] || record.boundsMin.z < origin_[2] ||
        record.boundsMax.x > gridMaxX || record.boundsMax.z > gridMaxZ) {
        std::fprintf(stderr,
                     "navigation: walkable surface on '%s' reaches outside the ground laid out "
                     "when the scene started; only the part inside is walkable\n",
                     surface.GetObject().Name().c_str());
    }
    // The whole box is recorded even when part of it lies outside; tiles exist just within the
    // grid, so the rest is never cut.
    surfaces_.push_back(record);
    surface.inMesh_ = true;
    MarkGroundDirty(record.boundsMin, record.boundsMax);
}

void NavMeshBuilder::SurfaceDisabled(NavSurface& surface) {
    if (!surface.inMesh_) {
        return;
    }
    surface.inMesh_ = false;
    auto found = std::find_if(surfaces_.begin(), surfaces_.end(),
                              [&](const SurfaceRecord& r) { return r.surface == &surface; });
    if (found != surfaces_.end()) {
        // Uses the bounds recorded on joining, so the right tiles are cut again even if the object
        // has moved since. They are read before the erase, which invalidates `found`.
        MarkGroundDirty(found->boundsMin, found->boundsMax);
        surfaces_.erase(found);
    }
}

}  // namespace pinfall
