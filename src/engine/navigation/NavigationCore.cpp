/*
 * Turns the walkable and blocking boxes placed in a scene into a tiled Detour mesh, keeps it
 * current as they change, and walks agents over it with a Detour crowd. Build fixes the tile grid,
 * cuts the ground, carves the obstacles and creates the crowd last. Step then runs per frame:
 * queue moved obstacles, rebuild a limited number of tiles, prepare the agents, update the crowd
 * and write the results to the objects. Ground edits wait in groundQueue_ and obstacle edits in
 * obstacleOps_; tileCacheIdle_ decides when new ones may enter the tile cache.
 */
#include "engine/navigation/NavigationCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include <DetourCrowd.h>
#include <DetourTileCache.h>
#include <Recast.h>

#include "engine/core/NonFinite.h"
#include "engine/core/TextEcho.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"

namespace pinfall {

namespace {

// Ground layers one tile may stack (floors above floors).
constexpr int kMaxLayers = 8;
// Obstacle changes handed to the tile cache at once: each touches at most 8 tiles, and the
// cache queues at most 64 tile rebuilds.
constexpr int kObstacleOpsPerBatch = 8;
// Scene-wide pool of pieces in the tile cache. Once it is used up, addBoxObstacle fails and
// RunObstacleWork reports the obstacle and drops that piece.
constexpr int kMaxObstaclePieces = 4096;
// Length of FindPath's polygon buffer. A route through more polygons comes back cut short, does
// not end at the goal's polygon, and so counts as no path.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxPathCorners = 256;
// Slots in the first crowd. AddToCrowd doubles them when they run out (64, 128, 256), which moves
// the agents into a new crowd.
constexpr int kFirstCrowdCapacity = 64;
// Below this walking speed a figure keeps its heading, so it does not spin on the spot
// while it settles onto its destination.
constexpr float kTurnMinSpeed = 0.2f;
// Half sizes: the search box is 4 units wide and deep and 8 high around the asked point. A point
// with no polygon in that box counts as off the mesh.
const Vec3 kSearchHalfExtents{2.0f, 4.0f, 2.0f};

// Crowd steering modes an agent switches between by the priorities around it.
constexpr int kModeLead = 0;   // walks its path; less important agents give way
constexpr int kModeYield = 1;  // steers around its neighbours
// Walks through its neighbours, who step aside: for a figure that has gained no ground for
// a while. Figures bound for one spot (customers paying at a till) or meeting head on
// where there is no room to step aside would otherwise hold each other there for good.
constexpr int kModePassThrough = 2;
// Seconds without coming closer to its destination after which a walking figure passes
// through; closer means by this much.
constexpr float kStuckSeconds = 1.5f;
constexpr float kHeadway = 0.1f;
// Passing through lasts until the figure has come this much closer, or has a new destination.
constexpr float kPassThroughHeadway = 1.0f;
// Nearer than this a figure stands at its destination: nothing left to gain.
constexpr float kAtDestination = 0.05f;
// The neighbour range of a figure passing through: nobody is that close but on top of it.
constexpr float kPassThroughQueryRange = 0.001f;
// An agent this close to its destination is arriving there.
constexpr float kArrivingDistance = 2.0f;
// Slower than this, and with nowhere left to go, a figure stands.
constexpr float kStandingSpeed = 0.1f;

// Held in all three modes. ApplyParams adds obstacle avoidance for a yielding agent, and
// PrepareAgent switches the OPTIMIZE_VIS bit on and off from step to step.
constexpr unsigned char kBaseFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
// A walker looks for a shortcut (a ray along the mesh to the corner after next) once in this
// many frames, the walkers in turn: a shortcut seen a few frames late is not one a player
// could tell, and the ray was a tenth of the crowd's step.
constexpr std::uint64_t kShortcutCheckFrames = 4;

// Detour takes points as pointers to three floats. This copy supplies them without relying on how
// Vec3 is laid out, and must outlive the call it is passed to.
struct Float3 {
    float v[3];
    explicit Float3(Vec3 p) : v{p.x, p.y, p.z} {}
};

Vec3 ToVec3(const float* v) {
    return {v[0], v[1], v[2]};
}

// Smallest power of two not below v: 96 gives 128, and anything up to 1 gives 1. v must not exceed
// 2^30, or the shift overflows.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) {
        p <<= 1;
    }
    return p;
}

// Rounds up: 96 and 128 both give 7, and 1 gives 0.
int Log2(int v) {
    int bits = 0;
    while ((1 << bits) < v) {
        ++bits;
    }
    return bits;
}

// A number for messages: whole numbers without a fraction, others to three places.
std::string NumberText(double v) {
    // The 1e15 limit keeps the "%.0f" form well inside the buffer. Larger values, infinity and NaN
    // take the "%.3g" form, which prints three significant digits: 12.3456 becomes "12.3" and
    // infinity "inf".
    char text[48];
    std::snprintf(text, sizeof text, v == std::floor(v) && std::fabs(v) < 1e15 ? "%.0f" : "%.3g",
                  v);
    return text;
}

// True when a box is finite and within the coordinates the mesh works in.
bool BoxInRange(Vec3 lo, Vec3 hi) {
    const float m = NavigationCore::kMaxCoordinate;
    for (float v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) {
        // Written as a negated range test because NaN fails both comparisons and must count as out
        // of range.
        if (!(v >= -m && v <= m)) {
            return false;
        }
    }
    return true;
}

// How many pieces of at most `maxPiece` cover `extent`, in a double: the count may be far
// past any int for a huge or infinite box.
double Pieces(float extent, float maxPiece) {
    // An extent of 10 with pieces of at most 4 gives ceil(2.5) = 3, and a flat extent of 0 still
    // gives one piece. NaN would come out as 1, so ObstaclePieceCount tests the range before it
    // calls this.
    return std::max(1.0, std::ceil(static_cast<double>(extent) / maxPiece));
}

// Boxes that merely touch count as overlapping, and height is ignored.
bool OverlapsXZ(Vec3 aMin, Vec3 aMax, Vec3 bMin, Vec3 bMax) {
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.z <= bMax.z && aMax.z >= bMin.z;
}

// The corners of a box in an object's space, taken to world space. Corner i has +x when
// bit 0 is set, +y for bit 1, +z for bit 2.
void BoxCorners(const Transform& t, Vec3 center, Vec3 size, Vec3 out[8]) {
    // Corner 5 (binary 101) is +x, -y, +z. A negative size or a mirroring scale keeps this
    // numbering but turns the faces inside out, which BoxTriangles allows for.
    const Vec3 half = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{center.x + ((i & 1) != 0 ? half.x : -half.x),
                         center.y + ((i & 2) != 0 ? half.y : -half.y),
                         center.z + ((i & 4) != 0 ? half.z : -half.z)};
        out[i] = t.TransformPoint(local);
    }
}

void Bounds(const Vec3 points[8], Vec3& lo, Vec3& hi) {
    lo = hi = points[0];
    for (int i = 1; i < 8; ++i) {
        lo = {std::min(lo.x, points[i].x), std::min(lo.y, points[i].y),
              std::min(lo.z, points[i].z)};
        hi = {std::max(hi.x, points[i].x), std::max(hi.y, points[i].y),
              std::max(hi.z, points[i].z)};
    }
}

// The twelve triangles of a box over its corners, each wound so its normal points out (the
// slope test takes the winding as the facing, and scales may mirror the box).
void BoxTriangles(const float* corners, int tris[36]) {
    // Faces in the order -x, +x, -y, +y, -z, +z, each as four corner numbers going round. A face
    // is split along the diagonal from its first corner to its third.
    static constexpr int kQuads[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    Vec3 centre;
    for (int i = 0; i < 8; ++i) {
        // The mean of the eight corners lies inside the box, whatever its turn or mirroring, and
        // so tells outward from inward.
        centre += ToVec3(corners + i * 3) * 0.125f;
    }
    int n = 0;
    for (const auto& quad : kQuads) {
        const int pairs[2][3] = {{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}};
        for (const auto& tri : pairs) {
            const Vec3 a = ToVec3(corners + tri[0] * 3);
            const Vec3 b = ToVec3(corners + tri[1] * 3);
            const Vec3 c = ToVec3(corners + tri[2] * 3);
            const Vec3 normal = Cross(b - a, c - a);
            const Vec3 outward = (a + b + c) / 3.0f - centre;
            // On an unturned, unmirrored box the first top triangle is 2, 3, 7, whose normal
            // points down, against the way out from the centre. Its last two corners swap to give
            // 2, 7, 3, which faces up; without that the slope test would refuse the floor.
            const bool flip = Dot(normal, outward) < 0.0f;
            tris[n++] = tri[0];
            tris[n++] = flip ? tri[2] : tri[1];
            tris[n++] = flip ? tri[1] : tri[2];
        }
    }
}

}  // namespace

// Allocates no Detour object: those wait for Build, because the grid depends on the surfaces found
// in the scene.
NavigationCore::NavigationCore(Scene& scene, const NavMeshSettings& settings)
    : scene_(scene), settings_(settings) {
    filter_.setIncludeFlags(kWalkablePolyFlag);
    filter_.setExcludeFlags(0);
}

// The agents are not deleted here, only marked as having no slot and no registration. The crowd
// and the query point into the mesh, so the mesh is freed last; the Detour free functions accept
// null.
NavigationCore::~NavigationCore() {
    for (NavAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->registered_ = false;
    }
    dtFreeCrowd(crowd_);
    dtFreeTileCache(tileCache_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(navMesh_);
}

// ---------------------------------------------------------------------------------------
// Building

void NavigationCore::SnapshotSurface(NavSurface& surface, SurfaceRecord& record) const {
    // Copies the world corners as they are now. Surfaces are not watched for movement, so one that
    // moves keeps its old ground until it is disabled and enabled again.
    Vec3 corners[8];
    BoxCorners(surface.GetTransform(), surface._center, surface._size, corners);
    for (int i = 0; i < 8; ++i) {
        record.corners[i * 3 + 0] = corners[i].x;
        record.corners[i * 3 + 1] = corners[i].y;
        record.corners[i * 3 + 2] = corners[i].z;
    }
    Bounds(corners, record.boundsMin, record.boundsMax);
    record.surface = &surface;
}

// False means the scene has no walkable surface. True with a problem text means there is ground
// but it cannot be laid out, and the grid must not be used; true with an empty text means the grid
// is filled in.
bool NavigationCore::PlanGrid(Grid& grid, std::string& problem) const {
    bool any = false;
    Vec3 lo;
    Vec3 hi;
    for (const auto& object : scene_.Objects()) {
        // Templates are left out, but inactive objects and disabled surfaces count: the grid
        // cannot grow after Build, so a surface enabled later needs its tiles to exist already.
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
            if (!BoxInRange(record.boundsMin, record.boundsMax)) {
                problem = "the walkable surface on " + TextEcho::Named(object->Name()) +
                          " is not finite or reaches beyond " + NumberText(kMaxCoordinate) +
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
    // One cell of margin on the low sides; the tile counts below add another on the high sides.
    grid.origin[0] = lo.x - cs;
    grid.origin[2] = lo.z - cs;
    // Heights are counted in whole cells from the base; a base just above a multiple of
    // the cell height puts floors at whole multiples exactly where they are (not a cell up).
    grid.heightMin = (std::floor(lo.y / ch) - 1.0f) * ch + 0.001f * ch;
    // Leaves room for a figure standing on the highest surface, so its headroom is not cut off by
    // the top of the grid.
    grid.heightMax = hi.y + settings_.agentHeight + ch;
    // The tiles are cut from this same base. With the lowest ground at 0 and cells 0.2 high it is
    // -0.2 + 0.0002 = -0.1998, so a floor at 0 lies just under one whole cell above it and rounds
    // up to exactly one.
    grid.origin[1] = grid.heightMin;
    // Counted in doubles: every input is bounded above, so the counts are exact and small
    // enough to compare before they become integers.
    const double tilesX = std::max(
        1.0, std::ceil((static_cast<double>(hi.x) + cs - grid.origin[0]) / grid.tileWorldSize));
    // For ground from -20 to 20, cells of 0.25 and tiles of 12 units, the origin is -20.25 and (20
    // + 0.25 + 20.25) / 12 = 3.375 gives 4 tiles.
    const double tilesZ = std::max(
        1.0, std::ceil((static_cast<double>(hi.z) + cs - grid.origin[2]) / grid.tileWorldSize));
    // Compared while still doubles, so a huge count is refused before the conversion to integers
    // below.
    if (tilesX * tilesZ > static_cast<double>(kMaxTiles)) {
        problem = "the walkable ground spans " + NumberText(hi.x - lo.x) + " x " +
                  NumberText(hi.z - lo.z) + " units, " + NumberText(tilesX) + " x " +
                  NumberText(tilesZ) + " navigation tiles of " + NumberText(grid.tileWorldSize) +
                  " units; the mesh holds at most " + std::to_string(kMaxTiles) + " tiles";
        return true;
    }
    grid.tilesX = static_cast<std::int64_t>(tilesX);
    grid.tilesZ = static_cast<std::int64_t>(tilesZ);
    return true;
}

// Returns false, with the members untouched, when there is no ground. A layout problem throws
// before any member is written.
bool NavigationCore::ComputeGrid() {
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
    // Both counts are at least 1 and their product at most kMaxTiles, so neither can exceed that
    // limit by itself.
    tilesX_ = static_cast<int>(grid.tilesX);
    tilesZ_ = static_cast<int>(grid.tilesZ);
    return true;
}

// Collects problems as text where ComputeGrid would throw. The surface's own box is tested on each
// call, the layout of the whole ground once per core, so many surfaces do not repeat that message.
void NavigationCore::CheckSurface(const NavSurface& surface, std::vector<std::string>& problems) {
    SurfaceRecord record;
    // The record stores a non-const pointer, hence the cast; the record is a local and is dropped
    // on return.
    SnapshotSurface(const_cast<NavSurface&>(surface), record);
    if (!BoxInRange(record.boundsMin, record.boundsMax)) {
        problems.push_back("the walkable box is not finite or reaches beyond " +
                           NumberText(kMaxCoordinate) + " units from the origin");
        return;
    }
    // A template is not part of the ground, so it must not use up the one check of the whole
    // layout.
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

void NavigationCore::CheckObstacle(const NavObstacle& obstacle,
                                   std::vector<std::string>& problems) const {
    const double pieces = ObstaclePieceCount(obstacle);
    // Negated so that NaN is reported too. A box out of range counts as infinitely many pieces and
    // prints as "inf".
    if (!(pieces <= kMaxPiecesPerObstacle)) {
        problems.push_back("the box is not finite or too large to carve: it needs " +
                           NumberText(pieces) + " pieces, at most " +
                           NumberText(kMaxPiecesPerObstacle));
    }
}

// Runs once. A scene without ground leaves built_ false, so a later call tries again. The order
// matters: obstacles are carved into ground layers that must already exist, and the crowd walks on
// the finished mesh.
void NavigationCore::Build() {
    if (built_ || !ComputeGrid()) {
        return;
    }
    // One slot per layer a tile may stack: a grid of 4 x 3 tiles needs 4 * 3 * 8 = 96.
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
    // The tile cache keeps pointers to these three helpers, so they must outlive it; the
    // destructor frees the cache while the members still exist.
    if (dtStatusFailed(tileCache_->init(&cacheParams, &allocator_, &compressor_, &meshProcess_))) {
        throw std::runtime_error("navigation: cannot set up the tile cache");
    }

    dtNavMeshParams meshParams{};
    meshParams.orig[0] = origin_[0];
    meshParams.orig[1] = origin_[1];
    meshParams.orig[2] = origin_[2];
    meshParams.tileWidth = tileWorldSize_;
    meshParams.tileHeight = tileWorldSize_;
    // Tile and polygon numbers share 22 bits, which leaves ten of a 32-bit Detour reference for
    // its salt. 96 slots round up to 128, so 7 bits: 128 tiles of up to 1 << 15 = 32768 polygons.
    // The cap at 14 keeps at least 8 bits, 256 polygons, per tile.
    const int tileBits = std::min(Log2(NextPowerOfTwo(tileSlots)), 14);
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (22 - tileBits);
    navMesh_ = dtAllocNavMesh();
    if (dtStatusFailed(navMesh_->init(&meshParams))) {
        throw std::runtime_error("navigation: cannot set up the navigation mesh");
    }
    query_ = dtAllocNavMeshQuery();
    // Bounds the nodes one path search may open. When they run out, Detour returns a partial path,
    // which FindPath turns down.
    if (dtStatusFailed(query_->init(navMesh_, 4096))) {
        throw std::runtime_error("navigation: cannot set up the path queries");
    }
    // One flag per tile column, indexed tz * tilesX_ + tx, which keeps a tile from standing in
    // groundQueue_ twice.
    groundDirty_.assign(static_cast<std::size_t>(tilesX_ * tilesZ_), 0);

    for (const auto& object : scene_.Objects()) {
        // Unlike PlanGrid, this takes just the surfaces that are active and enabled now. The
        // others come in through SurfaceEnabled, into tiles already reserved for them.
        if (object == nullptr || object->IsTemplate() || !object->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& component : object->Components()) {
            if (auto* surface = dynamic_cast<NavSurface*>(component.get());
                surface != nullptr && surface->Enabled() && !surface->inMesh_) {
                SurfaceRecord record;
                SnapshotSurface(*surface, record);
                surfaces_.push_back(record);
                surface->inMesh_ = true;
            }
        }
    }
    std::vector<LayerData> layers;
    for (int tz = 0; tz < tilesZ_; ++tz) {
        for (int tx = 0; tx < tilesX_; ++tx) {
            layers.clear();
            CutGroundTile(tx, tz, layers);
            for (const LayerData& layer : layers) {
                // With the FREE_DATA flag the tile cache owns the buffer once the tile is added.
                // On failure it stays ours and has to be freed here.
                if (dtStatusFailed(tileCache_->addTile(layer.data, layer.size,
                                                       DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                    dtFree(layer.data);
                }
            }
            tileCache_->buildNavMeshTilesAt(tx, tz, navMesh_);
        }
    }
    // Must be set before the agents go in: their pending destinations are looked up through
    // ClosestPoint, which answers nothing while this is false.
    built_ = true;
    ++meshChanges_;

    for (const auto& object : scene_.Objects()) {
        if (object == nullptr || object->IsTemplate() || !object->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& component : object->Components()) {
            if (auto* obstacle = dynamic_cast<NavObstacle*>(component.get());
                obstacle != nullptr && obstacle->Enabled() && obstacle->recordId_ == 0) {
                CarveObstacle(*obstacle);
            }
        }
    }
    // Minus one means no limit: the whole obstacle queue is worked off, so the crowd starts on a
    // mesh with its holes already in it.
    RunObstacleWork(-1);

    CreateCrowd(kFirstCrowdCapacity, std::max(1.0f, settings_.agentRadius));
    const std::vector<NavAgent*> waiting = agents_;
    // Agents enabled before now were only registered. They get their slots here, and the crowd
    // grows if more are waiting than it holds.
    for (NavAgent* agent : waiting) {
        AddToCrowd(*agent);
    }
}

// Rasterises the surfaces over one tile, erodes the result by the agent radius and appends one
// compressed buffer per layer. The caller owns the buffers. With no ground, or when a Recast stage
// fails, nothing is appended and the tile is empty.
void NavigationCore::CutGroundTile(int tx, int tz, std::vector<LayerData>& layers) {
    const float cs = settings_.cellSize;
    const float ch = settings_.cellHeight;
    // Height and radius round up and climb rounds down, so whole cells do not let a figure fit or
    // step where it could not. A height of 1.75 in cells of 0.5 gives 4, a climb of 0.75 gives 1,
    // and a radius of 0.4 in cells of 0.25 gives 2.
    const int walkableHeight = static_cast<int>(std::ceil(settings_.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(settings_.agentMaxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(settings_.agentRadius / cs));
    // Cells cut beyond the tile's own edge, so that erosion there sees the neighbouring ground and
    // does not treat the seam as a wall. A radius of 2 cells gives a border of 5, and a tile of 48
    // cells is cut as 58. MarkGroundDirty must use the same figure.
    const int border = walkableRadius + 3;
    const int size = settings_.tileSize + border * 2;

    float bmin[3] = {origin_[0] + static_cast<float>(tx) * tileWorldSize_ - border * cs, heightMin_,
                     origin_[2] + static_cast<float>(tz) * tileWorldSize_ - border * cs};
    float bmax[3] = {bmin[0] + size * cs, heightMax_, bmin[2] + size * cs};
    const Vec3 tileMin{bmin[0], bmin[1], bmin[2]};
    const Vec3 tileMax{bmax[0], bmax[1], bmax[2]};

    // False switches off Recast's logging and timers.
    rcContext context(false);
    rcHeightfield* solid = rcAllocHeightfield();
    if (solid == nullptr ||
        !rcCreateHeightfield(&context, *solid, size, size, bmin, bmax, cs, ch)) {
        rcFreeHeightField(solid);
        return;
    }
    bool any = false;
    for (const SurfaceRecord& record : surfaces_) {
        if (!OverlapsXZ(record.boundsMin, record.boundsMax, tileMin, tileMax)) {
            continue;
        }
        int tris[36];
        BoxTriangles(record.corners, tris);
        // rcMarkWalkableTriangles writes only the triangles that are flat enough, so the rest must
        // start at 0, not walkable. Those are still rasterised and block the space they fill.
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
    // The order matters. The first filter makes low steps on walkable ground walkable; the next
    // two take that away at ledges and under low ceilings. Run last, it could hand back ground the
    // others had removed.
    rcFilterLowHangingWalkableObstacles(&context, walkableClimb, *solid);
    rcFilterLedgeSpans(&context, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, walkableHeight, *solid);

    rcCompactHeightfield* compact = rcAllocCompactHeightfield();
    const bool compacted =
        compact != nullptr &&
        rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *solid, *compact);
    // The compact field holds its own data, so the solid one can go whether or not the conversion
    // worked.
    rcFreeHeightField(solid);
    // After this the mesh describes where a figure's centre may be, not its whole body. Obstacles
    // are widened by the same radius for that reason.
    if (!compacted || !rcErodeWalkableArea(&context, walkableRadius, *compact)) {
        rcFreeCompactHeightfield(compact);
        return;
    }
    rcHeightfieldLayerSet* layerSet = rcAllocHeightfieldLayerSet();
    // The layers come out without the border: 58 cells less 5 on both sides are the tile's 48
    // again.
    const bool layered = layerSet != nullptr && rcBuildHeightfieldLayers(&context, *compact, border,
                                                                         walkableHeight, *layerSet);
    rcFreeCompactHeightfield(compact);
    if (!layered) {
        rcFreeHeightfieldLayerSet(layerSet);
        return;
    }
    // Layers past kMaxLayers are dropped, as the tile slots and the arrays in ReplaceGroundTile
    // have room for that many.
    const int count = std::min(layerSet->nlayers, kMaxLayers);
    for (int i = 0; i < count; ++i) {
        const rcHeightfieldLayer& layer = layerSet->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // The tile cache numbers its tiles by x and y, where its y runs along the world's z.
        header.ty = tz;
        header.tlayer = i;
        std::copy(layer.bmin, layer.bmin + 3, header.bmin);
        std::copy(layer.bmax, layer.bmax + 3, header.bmax);
        // The header keeps cell counts in single bytes, so a tile must not be wider than 255
        // cells.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        LayerData out;
        if (dtStatusSucceed(dtBuildTileCacheLayer(&compressor_, &header, layer.heights, layer.areas,
                                                  layer.cons, &out.data, &out.size))) {
            layers.push_back(out);
        }
    }
    rcFreeHeightfieldLayerSet(layerSet);
}

// Swaps the ground layers of one tile for newly cut ones. Call it only while the tile cache is
// idle, as Step does: rebuilds still waiting in the cache refer to layers by the references
// removed here.
void NavigationCore::ReplaceGroundTile(int tx, int tz) {
    // Outdates the target lookups the agents remember, since the nearest mesh point may now be
    // another.
    ++meshChanges_;
    std::vector<LayerData> layers;
    CutGroundTile(tx, tz, layers);
    dtCompressedTileRef old[kMaxLayers];
    const int oldCount = tileCache_->getTilesAt(tx, tz, old, kMaxLayers);
    for (int i = 0; i < oldCount; ++i) {
        // The layers were added with the FREE_DATA flag, so the cache frees their buffers itself
        // and no pointers are asked back.
        tileCache_->removeTile(old[i], nullptr, nullptr);
    }
    // Rebuilding replaces only mesh layers that still have a cut layer. If the tile had three
    // layers and now has one, layers 1 and 2 would otherwise stay walkable with nothing under
    // them.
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
    bool carved = false;
    // An obstacle in the tile cache remembers the layers it touched when it was added. The new
    // layers have new references, so only adding it again reaches them.
    for (auto& [id, record] : obstacles_) {
        if (OverlapsXZ(record.boundsMin, record.boundsMax, tileMin, tileMax)) {
            QueueObstacleRemoval(record);
            QueueObstaclePieces(id, record);
            carved = true;
        }
    }
    if (!carved) {
        tileCache_->buildNavMeshTilesAt(tx, tz, navMesh_);
    }
}

// Queues the tiles whose cut can see these bounds. Nothing is cut until Step takes them from the
// queue.
void NavigationCore::MarkGroundDirty(Vec3 boundsMin, Vec3 boundsMax) {
    const int border = static_cast<int>(std::ceil(settings_.agentRadius / settings_.cellSize)) + 3;
    const float margin = border * settings_.cellSize;
    // Clamped before it becomes an int: a box far outside the grid is no reason for an
    // out-of-range conversion.
    auto tileOf = [&](float v, float origin, int count) {
        // With tiles of 12 units from an origin of -20.25, the coordinate 5 gives floor(25.25 /
        // 12) = 2.
        const double tile = std::floor((static_cast<double>(v) - origin) / tileWorldSize_);
        // Tile 0, anything before it and NaN all end up at 0.
        if (!(tile > 0.0)) {
            return 0;
        }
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
            // Several changes to one tile before its turn cost a single cut, because the cut reads
            // surfaces_ as it is at that time.
            if (groundDirty_[static_cast<std::size_t>(index)] == 0) {
                groundDirty_[static_cast<std::size_t>(index)] = 1;
                groundQueue_.push_back(index);
            }
        }
    }
}

// Before Build there is nothing to do, as Build collects the enabled surfaces itself. Afterwards a
// bad box is reported and skipped, where ComputeGrid would have thrown.
void NavigationCore::SurfaceEnabled(NavSurface& surface) {
    if (!built_ || surface.inMesh_) {
        return;
    }
    SurfaceRecord record;
    SnapshotSurface(surface, record);
    if (!BoxInRange(record.boundsMin, record.boundsMax)) {
        std::fprintf(stderr,
                     "navigation: the walkable surface on %s is not finite or reaches beyond %s "
                     "units from the origin; it is left out of the mesh\n",
                     TextEcho::Named(surface.GetObject().Name()).c_str(),
                     NumberText(kMaxCoordinate).c_str());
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
    // The record must be in the list before Step recuts the tiles. The ground shows up over the
    // next steps, a few tiles at a time.
    surfaces_.push_back(record);
    surface.inMesh_ = true;
    MarkGroundDirty(record.boundsMin, record.boundsMax);
}

// Works from the stored record, not the surface's present transform, so the ground is recut where
// it was laid down. Afterwards no record points at the surface.
void NavigationCore::SurfaceDisabled(NavSurface& surface) {
    if (!surface.inMesh_) {
        return;
    }
    surface.inMesh_ = false;
    auto found = std::find_if(surfaces_.begin(), surfaces_.end(),
                              [&](const SurfaceRecord& r) { return r.surface == &surface; });
    if (found != surfaces_.end()) {
        MarkGroundDirty(found->boundsMin, found->boundsMax);
        surfaces_.erase(found);
    }
}

// ---------------------------------------------------------------------------------------
// Obstacles

void NavigationCore::CarveObstacle(NavObstacle& obstacle) {
    // On the component, recordId_ 0 means not carved, so the counter must not hand out 0.
    const std::uint32_t id = nextObstacleId_++;
    ObstacleRecord& record = obstacles_[id];
    record.obstacle = &obstacle;
    obstacle.recordId_ = id;
    QueueObstaclePieces(id, record);
}

// Stores the obstacle's pose and bounds and queues one add operation per piece; the tile cache
// sees them later, in RunObstacleWork. Pieces from an earlier pose must be voided first through
// QueueObstacleRemoval.
void NavigationCore::QueueObstaclePieces(std::uint32_t id, ObstacleRecord& record) {
    const NavObstacle& obstacle = *record.obstacle;
    const Transform& t = obstacle.GetTransform();
    // The pose is stored before the size test, so a box too large to carve is not tried again by
    // DetectMovedObstacles until it moves.
    record.position = t.Position();
    record.rotation = t.Rotation();
    record.scale = t.LossyScale();
    // The operations queued below carry this number. When it changes again, those still waiting
    // are dropped.
    ++record.generation;

    Vec3 corners[8];
    BoxCorners(t, obstacle._center, obstacle._size, corners);
    Vec3 lo;
    Vec3 hi;
    Bounds(corners, lo, hi);
    const float r = settings_.agentRadius;
    // Ground is blocked where a standing figure's body would reach into the box.
    const float bottom = lo.y - settings_.agentHeight;
    // For a box from 0 to 1 and figures 1.8 high, ground between -1.8 and 1 is blocked: a floor at
    // -1 has too little headroom, one at -2 has enough.
    const float top = hi.y;
    record.boundsMin = {lo.x - r, bottom, lo.z - r};
    record.boundsMax = {hi.x + r, top, hi.z + r};
    const double pieces = ObstaclePieceCount(obstacle);
    if (!(pieces <= kMaxPiecesPerObstacle)) {
        // The message appears once per record. The record stays without pieces, so a box that
        // later moves or scales into range is carved then.
        if (!record.toldTooLarge) {
            record.toldTooLarge = true;
            std::fprintf(stderr,
                         "navigation: the obstacle on %s is not finite or too large to carve "
                         "(%s pieces, at most %s); it is left out of the mesh\n",
                         TextEcho::Named(obstacle.GetObject().Name()).c_str(),
                         NumberText(pieces).c_str(), NumberText(kMaxPiecesPerObstacle).c_str());
        }
        return;
    }

    const Vec3 euler = record.rotation.Euler();
    // True within 0.01 degrees of a multiple of 180: 179.995 passes, 90 does not. A box turned
    // upside down still stands on a level rectangle, so it can keep its exact outline.
    auto level = [](float degrees) {
        const float d = std::fmod(degrees, 180.0f);
        return std::min(std::fabs(d), std::fabs(180.0f - std::fabs(d))) < 0.01f;
    };
    const float maxPiece = MaxPiece();
    // The tile cache can turn a box about the vertical only, so a tilted one is carved as its
    // world bounds, which block somewhat more than the box covers.
    if (!level(euler.x) || !level(euler.z)) {
        const Vec3 extent = hi - lo;
        const int nx = static_cast<int>(Pieces(extent.x, maxPiece));
        const int nz = static_cast<int>(Pieces(extent.z, maxPiece));
        for (int i = 0; i < nx; ++i) {
            for (int k = 0; k < nz; ++k) {
                ObstacleOp op;
                op.add = true;
                op.recordId = id;
                op.generation = record.generation;
                op.piece.aligned = true;
                // An extent of 10 from 0 in three pieces has its centres at 1.67, 5 and 8.33. Each
                // half extent is 1.67 plus the agent radius, so neighbouring pieces overlap and
                // leave no gap.
                op.piece.center[0] = lo.x + extent.x * (i + 0.5f) / nx;
                op.piece.center[1] = (bottom + top) * 0.5f;
                op.piece.center[2] = lo.z + extent.z * (k + 0.5f) / nz;
                op.piece.halfExtents[0] = extent.x * 0.5f / nx + r;
                op.piece.halfExtents[1] = (top - bottom) * 0.5f;
                op.piece.halfExtents[2] = extent.z * 0.5f / nz + r;
                obstacleOps_.push_back(op);
            }
        }
        return;
    }
    // A mirroring scale or a negative size would give a negative length, hence the absolute
    // values.
    const Vec3 size{std::fabs(obstacle._size.x * record.scale.x),
                    std::fabs(obstacle._size.y * record.scale.y),
                    std::fabs(obstacle._size.z * record.scale.z)};
    const Vec3 centre = t.TransformPoint(obstacle._center);
    const float yaw = euler.y * kDegToRad;
    // The box's own x and z axes on the ground after the turn. At a yaw of 90 degrees, right is
    // (0, 0, -1) and forward is (1, 0, 0).
    const Vec3 right{Cos(yaw), 0.0f, -Sin(yaw)};
    const Vec3 forward{Sin(yaw), 0.0f, Cos(yaw)};
    const int nx = static_cast<int>(Pieces(size.x, maxPiece));
    const int nz = static_cast<int>(Pieces(size.z, maxPiece));
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            // Measured from the middle of the box: a size of 10 in two pieces gives offsets of
            // -2.5 and 2.5.
            const float offsetX = -size.x * 0.5f + size.x * (i + 0.5f) / nx;
            const float offsetZ = -size.z * 0.5f + size.z * (k + 0.5f) / nz;
            const Vec3 c = centre + right * offsetX + forward * offsetZ;
            ObstacleOp op;
            op.add = true;
            op.recordId = id;
            op.generation = record.generation;
            op.piece.center[0] = c.x;
            op.piece.center[1] = (bottom + top) * 0.5f;
            op.piece.center[2] = c.z;
            op.piece.halfExtents[0] = size.x * 0.5f / nx + r;
            op.piece.halfExtents[1] = (top - bottom) * 0.5f;
            op.piece.halfExtents[2] = size.z * 0.5f / nz + r;
            op.piece.yaw = yaw;
            obstacleOps_.push_back(op);
        }
    }
}

float NavigationCore::MaxPiece() const {
    // Split long boxes so that no piece touches more than 2 x 2 tiles (the tile cache tracks
    // a few tiles per obstacle).
    const float tile = static_cast<float>(settings_.tileSize) * settings_.cellSize;
    // Tiles of 12 units and a radius of 0.4 give 11.2 / 1.415, about 7.9 units. The floor of four
    // cells keeps the result positive when a tile is hardly wider than a figure.
    return std::max(settings_.cellSize * 4.0f, (tile - 2.0f * settings_.agentRadius) / 1.415f);
}

// Guards the conversions to int in QueueObstaclePieces: the count is made in doubles and compared
// with the limit first. Both methods must choose the same cut, or the limit would be tested
// against a different number of pieces.
double NavigationCore::ObstaclePieceCount(const NavObstacle& obstacle) const {
    const Transform& t = obstacle.GetTransform();
    Vec3 corners[8];
    BoxCorners(t, obstacle._center, obstacle._size, corners);
    Vec3 lo;
    Vec3 hi;
    Bounds(corners, lo, hi);
    if (!BoxInRange(lo, hi)) {
        return std::numeric_limits<double>::infinity();
    }
    const float maxPiece = MaxPiece();
    // The same cut as QueueObstaclePieces: bounds for a tilted box, the box itself otherwise.
    const Vec3 euler = t.Rotation().Euler();
    // Must stay the same test as in QueueObstaclePieces.
    auto level = [](float degrees) {
        const float d = std::fmod(degrees, 180.0f);
        return std::min(std::fabs(d), std::fabs(180.0f - std::fabs(d))) < 0.01f;
    };
    if (!level(euler.x) || !level(euler.z)) {
        // Bounds of 30 x 10 with pieces of at most 7.9 need 4 * 2 = 8.
        return Pieces(hi.x - lo.x, maxPiece) * Pieces(hi.z - lo.z, maxPiece);
    }
    const Vec3 scale = t.LossyScale();
    return Pieces(std::fabs(obstacle._size.x * scale.x), maxPiece) *
           Pieces(std::fabs(obstacle._size.z * scale.z), maxPiece);
}

// Queues removals by tile cache reference, not by record, so they still work after
// ObstacleDisabled has erased the record.
void NavigationCore::QueueObstacleRemoval(ObstacleRecord& record) {
    for (unsigned int ref : record.refs) {
        ObstacleOp op;
        op.add = false;
        op.ref = ref;
        obstacleOps_.push_back(op);
    }
    record.refs.clear();
    ++record.generation;  // pieces still waiting to go in are void
}

// Before Build nothing is needed, since Build carves the enabled obstacles itself; a nonzero
// recordId_ means it is carved already.
void NavigationCore::ObstacleEnabled(NavObstacle& obstacle) {
    if (!built_ || obstacle.recordId_ != 0) {
        return;
    }
    CarveObstacle(obstacle);
}

// The hole closes over later steps, once the queued removals have run. Pieces still waiting to be
// added are dropped in RunObstacleWork, which no longer finds their record.
void NavigationCore::ObstacleDisabled(NavObstacle& obstacle) {
    if (obstacle.recordId_ == 0) {
        return;
    }
    auto found = obstacles_.find(obstacle.recordId_);
    obstacle.recordId_ = 0;
    if (found != obstacles_.end()) {
        QueueObstacleRemoval(found->second);
        obstacles_.erase(found);
    }
}

void NavigationCore::DetectMovedObstacles() {
    for (auto& [id, record] : obstacles_) {
        const Transform& t = record.obstacle->GetTransform();
        // Compared with the pose last carved, so a slow drift adds up until it counts. The limits
        // are 0.001 units, about a twentieth of a degree and 0.0001 in scale. The absolute value
        // is there because a quaternion and its negative are the same rotation.
        const bool moved = (t.Position() - record.position).SquaredLength() > 1e-6f ||
                           std::fabs(Dot(t.Rotation(), record.rotation)) < 0.9999999f ||
                           (t.LossyScale() - record.scale).SquaredLength() > 1e-8f;
        if (moved) {
            QueueObstacleRemoval(record);
            QueueObstaclePieces(id, record);
        }
    }
}

// Alternates between handing a batch to the idle tile cache and updating it, about one tile per
// call, until it reports being up to date. A negative maxBuilds works off the whole queue;
// otherwise the work stops at the limit and the next call carries on from there.
void NavigationCore::RunObstacleWork(int maxBuilds) {
    int builds = 0;
    while (true) {
        if (tileCacheIdle_) {
            // Counts the operations the cache accepted; outdated and refused ones do not use up
            // the batch.
            int submitted = 0;
            while (!obstacleOps_.empty() && submitted < kObstacleOpsPerBatch) {
                const ObstacleOp op = obstacleOps_.front();
                obstacleOps_.pop_front();
                if (!op.add) {
                    tileCache_->removeObstacle(op.ref);
                    ++submitted;
                    continue;
                }
                auto found = obstacles_.find(op.recordId);
                // The obstacle was disabled or cut anew after this piece was queued, so the piece
                // belongs to an old pose.
                if (found == obstacles_.end() || found->second.generation != op.generation) {
                    continue;
                }
                dtObstacleRef ref = 0;
                dtStatus status;
                if (op.piece.aligned) {
                    const float bmin[3] = {op.piece.center[0] - op.piece.halfExtents[0],
                                           op.piece.center[1] - op.piece.halfExtents[1],
                                           op.piece.center[2] - op.piece.halfExtents[2]};
                    const float bmax[3] = {op.piece.center[0] + op.piece.halfExtents[0],
                                           op.piece.center[1] + op.piece.halfExtents[1],
                                           op.piece.center[2] + op.piece.halfExtents[2]};
                    status = tileCache_->addBoxObstacle(bmin, bmax, &ref);
                } else {
                    status = tileCache_->addBoxObstacle(op.piece.center, op.piece.halfExtents,
                                                        op.piece.yaw, &ref);
                }
                if (dtStatusFailed(status)) {
                    std::fprintf(stderr,
                                 "navigation: obstacle on '%s' cannot be carved (too many "
                                 "obstacle pieces in the scene)\n",
                                 found->second.obstacle->GetObject().Name().c_str());
                    continue;
                }
                // Kept so that QueueObstacleRemoval can take the piece out again.
                found->second.refs.push_back(ref);
                ++submitted;
            }
            // The inner loop ends with nothing submitted only when the queue is empty, so the work
            // is done.
            if (submitted == 0) {
                return;
            }
            tileCacheIdle_ = false;
        }
        // The cache is busy at this point, so a return here leaves tileCacheIdle_ false. The next
        // call goes straight on updating, and Step cuts no ground in between.
        if (maxBuilds >= 0 && builds >= maxBuilds) {
            return;
        }
        bool upToDate = false;
        ++meshChanges_;
        tileCache_->update(0.0f, navMesh_, &upToDate);
        ++builds;
        tileCacheIdle_ = upToDate;
    }
}

// An unbuilt core has nothing waiting. Otherwise the cache, the obstacle queue and the ground
// queue must all be finished, as any of them can still change the mesh.
bool NavigationCore::IsUpToDate() const {
    return !built_ || (tileCacheIdle_ && obstacleOps_.empty() && groundQueue_.empty());
}

// ---------------------------------------------------------------------------------------
// Queries

std::optional<Vec3> NavigationCore::ClosestPoint(Vec3 point, Vec3 halfExtents,
                                                 dtPolyRef* refOut) const {
    // This return leaves refOut untouched, so callers start their reference at 0.
    if (!built_) {
        return std::nullopt;
    }
    const Float3 centre(point);
    const Float3 extents(halfExtents);
    dtPolyRef ref = 0;
    float nearest[3] = {};
    // The status is not needed: the reference stays 0 when no polygon lies in the box.
    query_->findNearestPoly(centre.v, extents.v, &filter_, &ref, nearest);
    if (refOut != nullptr) {
        *refOut = ref;
    }
    if (ref == 0) {
        return std::nullopt;
    }
    return ToVec3(nearest);
}

// Snaps both ends onto the mesh, finds the polygons between them and pulls the route tight into
// corner points. The corners begin at the snapped start, not at from. On false the list is empty.
bool NavigationCore::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    const std::optional<Vec3> start = ClosestPoint(from, kSearchHalfExtents, &startRef);
    const std::optional<Vec3> end = ClosestPoint(to, kSearchHalfExtents, &endRef);
    if (!start || !end) {
        return false;
    }
    const Float3 s(*start);
    const Float3 e(*end);
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    // When the goal cannot be reached, Detour still succeeds, with a path to the closest polygon
    // it got to. Comparing the last polygon with the goal's turns that into no path.
    if (dtStatusFailed(query_->findPath(startRef, endRef, s.v, e.v, &filter_, polys, &polyCount,
                                        kMaxPathPolys)) ||
        polyCount == 0 || polys[polyCount - 1] != endRef) {
        return false;
    }
    float straight[kMaxPathCorners * 3];
    int cornerCount = 0;
    // The two null outputs would give flags and a polygon per corner, which are not wanted here.
    if (dtStatusFailed(query_->findStraightPath(s.v, e.v, polys, polyCount, straight, nullptr,
                                                nullptr, &cornerCount, kMaxPathCorners))) {
        return false;
    }
    for (int i = 0; i < cornerCount; ++i) {
        corners.push_back(ToVec3(straight + i * 3));
    }
    return true;
}

// Counts the agents holding a crowd slot, which before Build is none of the registered ones.
int NavigationCore::AgentCount() const {
    int count = 0;
    for (const NavAgent* agent : agents_) {
        count += agent->crowdIndex_ >= 0 ? 1 : 0;
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// The crowd

void NavigationCore::CreateCrowd(int capacity, float maxRadius) {
    // A Detour crowd has a fixed number of slots, so growing means making a new one and moving the
    // agents over. Their planned paths and speeds do not come along.
    std::vector<NavAgent*> moving;
    for (NavAgent* agent : agents_) {
        if (agent->crowdIndex_ >= 0) {
            moving.push_back(agent);
            // Indices into the old crowd mean nothing once it is freed.
            agent->crowdIndex_ = -1;
        }
    }
    dtFreeCrowd(crowd_);
    crowd_ = dtAllocCrowd();
    if (!crowd_->init(capacity, maxRadius, navMesh_)) {
        throw std::runtime_error("navigation: cannot set up the crowd");
    }
    crowdCapacity_ = capacity;
    crowdMaxRadius_ = maxRadius;
    // These three arrays are indexed by crowd slot and must match the capacity. The pins can start
    // empty because PrepareAgent writes them for a stopped agent before FinishAgent reads them.
    byCrowdIndex_.assign(static_cast<std::size_t>(capacity), nullptr);
    pinnedPositions_.assign(static_cast<std::size_t>(capacity), Vec3{});
    pinnedPolys_.assign(static_cast<std::size_t>(capacity), 0);
    // The same flags as filter_, so the crowd walks the polygons that ClosestPoint and FindPath
    // accept.
    crowd_->getEditableFilter(0)->setIncludeFlags(kWalkablePolyFlag);
    crowd_->getEditableFilter(0)->setExcludeFlags(0);

    dtObstacleAvoidanceParams avoidance{};
    avoidance.velBias = 0.5f;
    avoidance.weightDesVel = 2.0f;
    avoidance.weightCurVel = 0.75f;
    avoidance.weightSide = 0.75f;
    avoidance.weightToi = 2.5f;
    avoidance.horizTime = 2.5f;
    avoidance.gridSize = 33;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    // Stored as set 0, the one ApplyParams selects through obstacleAvoidanceType.
    crowd_->setObstacleAvoidanceParams(0, &avoidance);

    // Agents that were walking go into the new crowd where they were, toward where they went.
    for (NavAgent* agent : moving) {
        const Float3 at(agent->position_);
        // Empty values will do for taking the slot, since ApplyParams sends the real ones right
        // after.
        dtCrowdAgentParams params{};
        agent->avoidanceMode_ = -1;
        agent->paramsDirty_ = true;
        const int index = crowd_->addAgent(at.v, &params);
        agent->crowdIndex_ = index;
        byCrowdIndex_[static_cast<std::size_t>(index)] = agent;
        ApplyParams(*agent, kModeYield);
        // Walking agents ask for their path again in the next PrepareAgent; those that have
        // arrived do not set off once more.
        agent->targetDirty_ = agent->hasDestination_ && !agent->arrived_;
        // The new crowd has not been told about a stop, so PrepareAgent must apply it afresh.
        agent->stopApplied_ = false;
    }
}

// Sends the agent's settings to the crowd for one steering mode. The agent must already hold a
// slot.
void NavigationCore::ApplyParams(NavAgent& agent, int mode) {
    dtCrowdAgentParams params{};
    params.radius = agent._radius;
    params.height = agent._height;
    params.maxAcceleration = agent._acceleration;
    params.maxSpeed = agent._speed;
    // With a radius of 0.4 the range is 3.2 units. The tiny range of an agent passing through
    // leaves it practically without neighbours, so the crowd does not push it away from them,
    // while they still see it and give way.
    params.collisionQueryRange =
        mode == kModePassThrough ? kPassThroughQueryRange : agent._radius * 8.0f;
    params.pathOptimizationRange = agent._radius * 30.0f;
    // No separation push: it reaches as far as the avoidance range and would hold a figure
    // short of a destination that lies toward a neighbour.
    params.separationWeight = 0.0f;
    params.updateFlags = kBaseFlags;
    // A leading or passing agent follows its path without sampling other velocities.
    if (mode == kModeYield) {
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = &agent;
    // This overwrites the flags in the crowd, including the OPTIMIZE_VIS bit, so PrepareAgent sets
    // that bit after calling here.
    crowd_->updateAgentParameters(agent.crowdIndex_, &params);
    agent.avoidanceMode_ = mode;
    agent.paramsDirty_ = false;
}

// Registers the agent with no destination, at its object's place. Without a crowd that is all, and
// Build gives it a slot later.
void NavigationCore::AgentEnabled(NavAgent& agent) {
    if (agent.registered_) {
        return;
    }
    agent.registered_ = true;
    agents_.push_back(&agent);
    agent.position_ = agent.GetTransform().Position();
    agent.destination_ = agent.position_;
    agent.hasDestination_ = false;
    agent.destinationPending_ = false;
    if (crowd_ != nullptr) {
        AddToCrowd(agent);
    }
}

void NavigationCore::AgentDisabled(NavAgent& agent) {
    if (!agent.registered_) {
        return;
    }
    RemoveFromCrowd(agent);
    // The find needs no check: registered_ is true exactly while the agent is in this list.
    agents_.erase(std::find(agents_.begin(), agents_.end(), &agent));
    agent.registered_ = false;
    // With this false, AgentSetDestination also ignores the target it remembers, so the same
    // target asked for after enabling again is planned anew.
    agent.hasDestination_ = false;
    agent.destinationPending_ = false;
    agent.velocity_ = {};
}

void NavigationCore::AddToCrowd(NavAgent& agent) {
    if (agent.crowdIndex_ >= 0) {
        return;
    }
    // With 64 of 64 slots taken, a crowd of 128 is made first and the others are moved into it.
    if (AgentCount() >= crowdCapacity_) {
        CreateCrowd(crowdCapacity_ * 2, crowdMaxRadius_);
    }
    // Read afresh, because the object may have moved between being enabled and Build.
    const Vec3 objectPosition = agent.GetTransform().Position();
    const Float3 at(objectPosition);
    dtCrowdAgentParams params{};
    params.radius = agent._radius;
    params.height = agent._height;
    params.collisionQueryRange = agent._radius * 8.0f;
    params.pathOptimizationRange = agent._radius * 30.0f;
    // Detour puts the agent on the nearest polygon. If there is none close by, it still gets a
    // slot but is marked invalid, which onMesh_ reports below.
    const int index = crowd_->addAgent(at.v, &params);
    if (index < 0) {
        throw std::runtime_error("navigation: the crowd refused an agent");
    }
    agent.crowdIndex_ = index;
    byCrowdIndex_[static_cast<std::size_t>(index)] = &agent;
    ApplyParams(agent, kModeYield);
    const dtCrowdAgent* placed = crowd_->getAgent(index);
    agent.position_ = ToVec3(placed->npos);
    agent.onMesh_ = placed->state == DT_CROWDAGENT_STATE_WALKING;
    // Set to the object's place, not the mesh point, so PrepareAgent does not mistake the
    // difference between them for a move made by code.
    agent.lastWritten_ = objectPosition;
    agent.velocity_ = {};
    agent.codeVelocity_ = {};
    agent.stopApplied_ = false;
    agent.arrived_ = false;
    agent.targetDirty_ = false;
    agent.snapObject_ = false;
    // A destination asked for before the mesh existed is tried now. The flags are cleared first so
    // that it counts as new; if it is nowhere near the mesh, the agent ends up without one.
    if (agent.destinationPending_) {
        const Vec3 wanted = agent.destination_;
        agent.hasDestination_ = false;
        agent.destinationPending_ = false;
        AgentSetDestination(agent, wanted);
    }
    if (!agent.hasDestination_) {
        agent.destination_ = agent.position_;
    }
}

void NavigationCore::RemoveFromCrowd(NavAgent& agent) {
    if (agent.crowdIndex_ < 0) {
        return;
    }
    crowd_->removeAgent(agent.crowdIndex_);
    // Neighbour lists from the last crowd update may still name this slot, and AvoidanceModeFor
    // skips the null it then finds.
    byCrowdIndex_[static_cast<std::size_t>(agent.crowdIndex_)] = nullptr;
    agent.crowdIndex_ = -1;
    agent.onMesh_ = false;
}

// True means the target was accepted, perhaps only noted until the mesh exists. False leaves the
// earlier destination and walk as they were.
bool NavigationCore::AgentSetDestination(NavAgent& agent, Vec3 target) {
    if (!NonFinite::IsFinite(target)) {
        NonFinite::Report(agent.GetObject(), "navigation destination");
        return false;
    }
    if (!agent.registered_) {
        return false;
    }
    if (crowd_ == nullptr) {
        // The mesh is not there yet: keep the wish and place it on the mesh when it is.
        agent.destination_ = target;
        agent.hasDestination_ = true;
        agent.destinationPending_ = true;
        return true;
    }
    // Figures ask for their destination every frame: the same target on the same mesh
    // lands on the same mesh point.
    if (agent.hasDestination_ && agent.askedValid_ && agent.askedMeshChanges_ == meshChanges_ &&
        target == agent.askedTarget_) {
        return true;
    }
    const std::optional<Vec3> onMesh = ClosestPoint(target, kSearchHalfExtents);
    if (!onMesh) {
        return false;
    }
    // Remembered only after a lookup that found the mesh, so a target off the mesh is looked up
    // again the next time it is asked for.
    agent.askedValid_ = true;
    agent.askedMeshChanges_ = meshChanges_;
    agent.askedTarget_ = target;
    // Two targets that snap to within 0.00001 units of each other are one walk. An agent that has
    // arrived there stays arrived.
    if (agent.hasDestination_ && (*onMesh - agent.destination_).SquaredLength() < 1e-10f) {
        return true;  // the same walk: keep the path already planned
    }
    agent.destination_ = *onMesh;
    agent.hasDestination_ = true;
    agent.arrived_ = false;
    // The crowd hears of the new target in the next PrepareAgent, so several changes within a
    // frame cost one path request.
    agent.targetDirty_ = true;
    ResetHeadway(agent);
    return true;
}

void NavigationCore::ResetHeadway(NavAgent& agent) {
    // The largest float makes the first measured distance count as headway.
    agent.closestApproach_ = std::numeric_limits<float>::max();
    agent.withoutHeadway_ = 0.0f;
    agent.passingThrough_ = false;
}

// Called once per step after the agent has moved. Decides whether a walking agent is held up and
// should pass through its neighbours for a while.
void NavigationCore::TrackHeadway(NavAgent& agent, float deltaTime) {
    const bool walking =
        agent.hasDestination_ && !agent.arrived_ && !agent._isStopped && agent.onMesh_;
    const float left = Distance(agent.position_, agent.destination_);
    if (!walking || left < kAtDestination) {
        agent.withoutHeadway_ = 0.0f;
        agent.passingThrough_ = false;
        // Still kept up to date, so a walk resumed after a stop is measured from the closest point
        // reached.
        agent.closestApproach_ = std::min(agent.closestApproach_, left);
        return;
    }
    // While passing through, no time is counted; the mode ends at the distance set when it began,
    // and the measuring starts over from there.
    if (agent.passingThrough_) {
        if (left <= agent.passThroughUntil_) {
            agent.passingThrough_ = false;
            agent.closestApproach_ = left;
            agent.withoutHeadway_ = 0.0f;
        }
        return;
    }
    // With a closest approach of 5, a distance of 4.95 is no headway but 4.85 is. Small shuffling
    // back and forth therefore does not restart the clock.
    if (left < agent.closestApproach_ - kHeadway) {
        agent.closestApproach_ = left;
        agent.withoutHeadway_ = 0.0f;
        return;
    }
    agent.withoutHeadway_ += deltaTime;
    if (agent.withoutHeadway_ >= kStuckSeconds) {
        agent.passingThrough_ = true;
        // Stuck at 4.95 units, the agent passes through until it is 3.95 away. Under one unit the
        // limit is 0, and the mode ends by coming within kAtDestination.
        agent.passThroughUntil_ = std::max(0.0f, left - kPassThroughHeadway);
    }
}

void NavigationCore::AgentSetNextPosition(NavAgent& agent, Vec3 position) {
    if (!NonFinite::IsFinite(position)) {
        NonFinite::Report(agent.GetObject(), "navigation position");
        return;
    }
    if (!agent.registered_) {
        return;
    }
    dtPolyRef ref = 0;
    const std::optional<Vec3> onMesh =
        crowd_ != nullptr ? ClosestPoint(position, kSearchHalfExtents, &ref) : std::nullopt;
    const Vec3 placed = onMesh ? *onMesh : position;
    if (agent.crowdIndex_ >= 0 && onMesh) {
        dtCrowdAgent* crowdAgent = crowd_->getEditableAgent(agent.crowdIndex_);
        const Float3 at(placed);
        // The corridor and the nearby walls belong to the old place. Resetting the corridor also
        // drops the way to the target, so a walking agent asks for it again below.
        crowdAgent->corridor.reset(ref, at.v);
        crowdAgent->boundary.reset();
        std::copy(at.v, at.v + 3, crowdAgent->npos);
        // All three velocities are cleared, or the figure would come out at the new place still
        // moving as before.
        std::fill(crowdAgent->vel, crowdAgent->vel + 3, 0.0f);
        std::fill(crowdAgent->dvel, crowdAgent->dvel + 3, 0.0f);
        std::fill(crowdAgent->nvel, crowdAgent->nvel + 3, 0.0f);
        crowdAgent->state = DT_CROWDAGENT_STATE_WALKING;
        agent.onMesh_ = true;
        if (agent.hasDestination_ && !agent.arrived_ && !agent._isStopped) {
            agent.targetDirty_ = true;
        }
        if (agent._isStopped) {
            pinnedPositions_[static_cast<std::size_t>(agent.crowdIndex_)] = placed;
            pinnedPolys_[static_cast<std::size_t>(agent.crowdIndex_)] = ref;
        }
    }
    agent.position_ = placed;
    agent.velocity_ = {};
    if (agent._updatePosition) {
        WriteObject(agent, placed);
    }
}

// Asks the crowd to walk to destination_. The agent must hold a slot.
void NavigationCore::RequestTarget(NavAgent& agent) {
    agent.targetDirty_ = false;
    dtPolyRef ref = 0;
    // Looked up again because the crowd needs a live polygon, and the one under the destination
    // may have been rebuilt since it was set.
    const std::optional<Vec3> onMesh = ClosestPoint(agent.destination_, kSearchHalfExtents, &ref);
    if (!onMesh) {
        crowd_->resetMoveTarget(agent.crowdIndex_);
        return;
    }
    const Float3 at(*onMesh);
    crowd_->requestMoveTarget(agent.crowdIndex_, ref, at.v);
}

// Standing needs both nowhere to go and hardly any motion, from the crowd or from code, so a
// figure still sliding to a halt does not count yet.
bool NavigationCore::IsStanding(const NavAgent& agent) {
    const bool nowhereToGo = !agent.hasDestination_ || agent.arrived_ || agent._isStopped ||
                             Distance(agent.position_, agent.destination_) < kAtDestination;
    const float limit = kStandingSpeed * kStandingSpeed;
    return nowhereToGo && agent.velocity_.SquaredLength() < limit &&
           agent.codeVelocity_.SquaredLength() < limit;
}

int NavigationCore::AvoidanceModeFor(const NavAgent& agent, const dtCrowdAgent& crowdAgent) const {
    // Keeping the last mode avoids sending the settings again whenever a neighbour comes into
    // range or leaves it. Minus one marks an agent that has not had a mode in this crowd.
    if (crowdAgent.nneis == 0) {
        return agent.avoidanceMode_ < 0 ? kModeYield : agent.avoidanceMode_;
    }
    // A figure standing among others who stand has nothing to steer around: it would only
    // pay for sampling velocities to keep still. One walking up makes it give way again.
    const bool standing = IsStanding(agent);
    for (int i = 0; i < crowdAgent.nneis; ++i) {
        const NavAgent* other = byCrowdIndex_[static_cast<std::size_t>(crowdAgent.neis[i].idx)];
        // The neighbours date from the last crowd update, so a slot may have been emptied since.
        if (other == nullptr || (standing && IsStanding(*other))) {
            continue;
        }
        // The lower number is the more important agent.
        if (other->_avoidancePriority < agent._avoidancePriority) {
            return kModeYield;
        }
        if (other->_avoidancePriority == agent._avoidancePriority) {
            // Of two equally important agents near where they are going (customers paying at
            // one till, the barista at a seat) the older one leads: were both to give way they
            // would circle there for good. Two that meet on their way elsewhere both give way:
            // a leader would walk straight into the other, which meets it head on and cannot
            // step aside, and neither would move again.
            const bool arriving =
                Distance(agent.position_, agent.destination_) < kArrivingDistance ||
                Distance(other->position_, other->destination_) < kArrivingDistance;
            // With equal priorities near a destination, sequence 7 gives way to sequence 3, and 3
            // goes ahead unless another neighbour outranks it.
            if (!arriving || other->Sequence() < agent.Sequence()) {
                return kModeYield;
            }
        }
    }
    return kModeLead;
}

void NavigationCore::WriteObject(NavAgent& agent, Vec3 position) {
    Transform& t = agent.GetTransform();
    // A figure standing still would write its object the place it has, every frame, and make
    // its children's poses and the colliders that follow it be worked out again.
    if (position == agent.lastWritten_ && t.Position() == position) {
        return;
    }
    t.SetPosition(position);
    // Read back, not copied from position: under a parent the world position may come back
    // slightly rounded, and PrepareAgent would take that for a move made by code.
    agent.lastWritten_ = t.Position();
}

// Carries a move that code made on the object over to its crowd agent. Called from PrepareAgent,
// before the crowd update.
void NavigationCore::SyncCodeMove(NavAgent& agent, dtCrowdAgent& crowdAgent, Vec3 objectPosition,
                                  float deltaTime) {
    const Vec3 from = ToVec3(crowdAgent.npos);
    if (crowdAgent.state != DT_CROWDAGENT_STATE_WALKING) {
        agent.lastWritten_ = objectPosition;  // not on the mesh: nothing to slide along
        return;
    }
    if (Distance(objectPosition, from) <= NavAgent::kTeleportDistance) {
        const Float3 wanted(objectPosition);
        // Slides along the mesh and stops at its edges, so the agent can end short of the object.
        // FinishAgent then brings the object back to the agent.
        crowdAgent.corridor.movePosition(wanted.v, query_, &filter_);
    } else {
        dtPolyRef ref = 0;
        const std::optional<Vec3> onMesh = ClosestPoint(objectPosition, kSearchHalfExtents, &ref);
        if (!onMesh) {
            return;  // nowhere near the mesh: the agent stays, the object goes back to it
        }
        const Float3 at(*onMesh);
        crowdAgent.corridor.reset(ref, at.v);
        crowdAgent.boundary.reset();
        if (agent.hasDestination_ && !agent.arrived_ && !agent._isStopped) {
            agent.targetDirty_ = true;
        }
    }
    // The corridor decides where the agent really ended up; npos has to agree with it before the
    // crowd update.
    const float* moved = crowdAgent.corridor.getPos();
    std::copy(moved, moved + 3, crowdAgent.npos);
    agent.position_ = ToVec3(moved);
    // Taken from the distance covered after sliding: 0.1 units in 0.02 seconds is 5 units per
    // second. It lasts one step, as PrepareAgent clears it first.
    if (deltaTime > 0.0f) {
        agent.codeVelocity_ = (agent.position_ - from) / deltaTime;
        agent.codeVelocity_.y = 0.0f;
    }
}

// Brings one crowd agent in line with its NavAgent before the crowd update: first moves made by
// code, then the steering mode, then stop, target or hold. The mode is chosen after the move
// because it depends on position and code velocity.
void NavigationCore::PrepareAgent(NavAgent& agent, dtCrowdAgent& crowdAgent, float deltaTime) {
    const std::size_t slot = static_cast<std::size_t>(agent.crowdIndex_);
    agent.codeVelocity_ = {};
    if (agent._updatePosition) {
        if (agent.snapObject_) {
            agent.snapObject_ = false;  // the object goes onto the agent below
        } else {
            const Vec3 objectPosition = agent.GetTransform().Position();
            // The object is not where it was last written, so code has moved it.
            if ((objectPosition - agent.lastWritten_).SquaredLength() > 1e-10f) {
                SyncCodeMove(agent, crowdAgent, objectPosition, deltaTime);
            }
        }
    }
    // A stopped agent needs no steering of its own, and passing through outranks the priorities
    // around it.
    const int mode = agent._isStopped        ? kModeLead
                     : agent.passingThrough_ ? kModePassThrough
                                             : AvoidanceModeFor(agent, crowdAgent);
    if (agent.paramsDirty_ || mode != agent.avoidanceMode_) {
        ApplyParams(agent, mode);
    }
    // The slot spreads the checks over the frames: slot 5 takes its turn at steps 3, 7 and 11.
    // This must follow ApplyParams, which sets the bit again.
    if ((crowdSteps_ + slot) % kShortcutCheckFrames == 0) {
        crowdAgent.params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    } else {
        crowdAgent.params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    }
    if (agent._isStopped) {
        // Ends the walk once per stop; destination_ is kept so the walk can be resumed.
        if (!agent.stopApplied_) {
            crowd_->resetMoveTarget(agent.crowdIndex_);
            agent.stopApplied_ = true;
        }
        // Where the agent stands before the crowd update, moves by code included. FinishAgent puts
        // it back here.
        pinnedPositions_[slot] = ToVec3(crowdAgent.npos);
        pinnedPolys_[slot] = crowdAgent.corridor.getFirstPoly();
        // Neighbours read this to see where the figure is heading.
        crowdAgent.vel[0] = agent.codeVelocity_.x;
        crowdAgent.vel[1] = 0.0f;
        crowdAgent.vel[2] = agent.codeVelocity_.z;
        return;
    }
    // Started again after a stop: the walk was ended then, so it has to be requested anew.
    if (agent.stopApplied_) {
        agent.stopApplied_ = false;
        agent.targetDirty_ = agent.hasDestination_ && !agent.arrived_;
    }
    if (agent.targetDirty_) {
        RequestTarget(agent);
    } else {
        HoldOrWalk(agent, crowdAgent, mode);
    }
}

// Swaps the walk of a settled figure for a request to stand still, and swaps it back when it has
// to move or give way. A yielding agent is not held, since it must be free to step aside.
void NavigationCore::HoldOrWalk(NavAgent& agent, const dtCrowdAgent& crowdAgent, int mode) {
    // Only a figure that settles onto its point (no stopping distance) stands on it with its
    // walk still asked for; one that stops short has had its walk ended already.
    const bool hold = mode != kModeYield && agent.hasDestination_ && !agent.arrived_ &&
                      agent._stoppingDistance <= 0.0f && IsStanding(agent);
    // Holding still is the one velocity the crowd is ever asked for.
    const bool held = crowdAgent.targetState == DT_CROWDAGENT_TARGET_VELOCITY;
    // Requests are sent only on a change; asking for the target each step would restart the path
    // planning.
    if (hold == held) {
        return;
    }
    if (hold) {
        const float still[3] = {0.0f, 0.0f, 0.0f};
        crowd_->requestMoveVelocity(agent.crowdIndex_, still);
    } else {
        RequestTarget(agent);
    }
}

// Reads one agent back after the crowd update and writes its object. The position must be taken
// over before headway and arrival are judged, as both measure from it.
void NavigationCore::FinishAgent(NavAgent& agent, dtCrowdAgent& crowdAgent, float deltaTime) {
    const std::size_t slot = static_cast<std::size_t>(agent.crowdIndex_);
    if (agent._isStopped) {
        // Nothing but code moves a stopped agent: undo the crowd's nudges.
        const Float3 pinned(pinnedPositions_[slot]);
        // A tile rebuilt under the figure (an obstacle removed, an area opened) retires the
        // polygon it was pinned to; the crowd has already moved it onto a live one, and
        // going back to the old one would leave it unable to move ever again.
        if (pinnedPolys_[slot] != 0 && query_->isValidPolyRef(pinnedPolys_[slot], &filter_)) {
            crowdAgent.corridor.reset(pinnedPolys_[slot], pinned.v);
        }
        std::copy(pinned.v, pinned.v + 3, crowdAgent.npos);
        crowdAgent.vel[0] = agent.codeVelocity_.x;
        crowdAgent.vel[1] = 0.0f;
        crowdAgent.vel[2] = agent.codeVelocity_.z;
        // Reported as zero even while code moves the agent; the crowd's own copy above keeps that
        // motion for the neighbours.
        agent.velocity_ = {};
    } else {
        agent.velocity_ = ToVec3(crowdAgent.vel);
    }
    agent.position_ = ToVec3(crowdAgent.npos);
    agent.onMesh_ = crowdAgent.state == DT_CROWDAGENT_STATE_WALKING;
    TrackHeadway(agent, deltaTime);

    // Arrival by stopping distance. With a distance of 0 the agent settles onto the point under
    // its walk request, and arrived_ stays false.
    if (!agent._isStopped && agent.hasDestination_ && !agent.arrived_ &&
        agent._stoppingDistance > 0.0f &&
        Distance(agent.position_, agent.destination_) <= agent._stoppingDistance) {
        crowd_->resetMoveTarget(agent.crowdIndex_);
        agent.arrived_ = true;
    }
    if (agent._updatePosition) {
        WriteObject(agent, agent.position_);
    }
    if (agent._updatePosition && agent._updateRotation && !agent._isStopped) {
        const Vec3 flat{agent.velocity_.x, 0.0f, agent.velocity_.z};
        if (flat.SquaredLength() > kTurnMinSpeed * kTurnMinSpeed) {
            Transform& t = agent.GetTransform();
            // A turn about the vertical alone: one sine and cosine.
            const float half = Atan2Deg(flat.x, flat.z) * kDegToRad * 0.5f;
            // Walking along +x gives 90 degrees, halved to 45: the sine and cosine are both 0.707,
            // a quarter turn about the vertical.
            const Quat facing{0.0f, Sin(half), 0.0f, Cos(half)};
            const Quat current = t.Rotation();
            const Quat turned = RotateTowards(current, facing, agent._angularSpeed * deltaTime);
            // An object already facing the right way is left alone, so its transform does not
            // count as changed.
            if (!(turned == current)) {
                t.SetRotation(turned);
            }
        }
    }
}

// The frame's work in a fixed order: mesh first, then agents, so that the agents walk on this
// frame's ground.
void NavigationCore::Step(float deltaTime) {
    if (!built_) {
        return;
    }
    DetectMovedObstacles();
    int groundTiles = 0;
    // New ground waits until the cache has finished its last batch, and no more than
    // groundTilesPerFrame tiles are cut in a frame.
    while (tileCacheIdle_ && !groundQueue_.empty() && groundTiles < settings_.groundTilesPerFrame) {
        const int index = groundQueue_.front();
        groundQueue_.pop_front();
        // Cleared as the tile leaves the queue, so a later change can queue it again.
        groundDirty_[static_cast<std::size_t>(index)] = 0;
        // Undoes tz * tilesX_ + tx: with 4 tiles across, index 14 is tx 2 and tz 3.
        ReplaceGroundTile(index % tilesX_, index / tilesX_);
        ++groundTiles;
    }
    // After the ground, so obstacles put back over a fresh tile can be carved in the same frame,
    // as far as the limit allows.
    RunObstacleWork(settings_.tileBuildsPerFrame);

    // With no time passing, the mesh is still brought up to date but nobody moves.
    if (crowd_ == nullptr || deltaTime <= 0.0f) {
        return;
    }
    // The crowd update steers agents by one another, so it must not run until the last of them is
    // prepared.
    for (NavAgent* agent : agents_) {
        if (agent->crowdIndex_ >= 0) {
            PrepareAgent(*agent, *crowd_->getEditableAgent(agent->crowdIndex_), deltaTime);
        }
    }
    crowd_->update(deltaTime, nullptr);
    ++crowdSteps_;
    for (NavAgent* agent : agents_) {
        if (agent->crowdIndex_ >= 0) {
            FinishAgent(*agent, *crowd_->getEditableAgent(agent->crowdIndex_), deltaTime);
        }
    }
}

}  // namespace pinfall
