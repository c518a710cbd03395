/*
 * Turns obstacle boxes into box obstacles of a Detour tile cache and keeps them in step with the
 * scene. Carving, removal and re-cutting append operations to one queue; RunWork drains it into
 * the tile cache and runs the tile rebuilds. A record per obstacle, found by an id also stored on
 * the component, holds the pose it was cut at, its tile cache refs and a generation number that
 * voids additions still queued. Attach has to come before RunWork, which works through the
 * pointers it sets.
 */
#include "engine/navigation/ObstacleCarver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <DetourTileCache.h>

#include "engine/core/TextEcho.h"
#include "engine/navigation/NavigationCore.h"
#include "engine/navigation/NavigationMath.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavObstacle.h"

namespace pinfall {

namespace {

// Obstacle changes handed to the tile cache at once: each touches at most 8 tiles, and the
// cache queues at most 64 tile rebuilds.
constexpr int kObstacleOpsPerBatch = 8;

// How many pieces of at most `maxPiece` cover `extent`, in a double: the count may be far
// past any int for a huge or infinite box.
double Pieces(float extent, float maxPiece) {
    // A flat or empty extent still counts as one piece, and 10 units at 4 a piece give ceil(2.5) =
    // 3. A NaN would come out as 1, since max keeps its first argument then, so non-finite boxes
    // have to be ruled out before.
    return std::max(1.0, std::ceil(static_cast<double>(extent) / maxPiece));
}

}  // namespace

// Keeps plain pointers without ownership: both objects must stay alive as long as RunWork is
// called.
void ObstacleCarver::Attach(dtTileCache& tileCache, dtNavMesh& navMesh) {
    tileCache_ = &tileCache;
    navMesh_ = &navMesh;
}

void ObstacleCarver::CarveSceneObstacles(Scene& scene) {
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->IsTemplate() || !object->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& component : object->Components()) {
            // A record id of 0 means not carved, so calling this again adds no second copy of an
            // obstacle.
            if (auto* obstacle = dynamic_cast<NavObstacle*>(component.get());
                obstacle != nullptr && obstacle->Enabled() && obstacle->recordId_ == 0) {
                CarveObstacle(*obstacle);
            }
        }
    }
}

void ObstacleCarver::CheckObstacle(const NavObstacle& obstacle,
                                   std::vector<std::string>& problems) const {
    const double pieces = ObstaclePieceCount(obstacle);
    // The negated comparison also catches a NaN. QueueObstaclePieces applies the same limit, so
    // what is reported here is what would be left out there.
    if (!(pieces <= NavigationCore::kMaxPiecesPerObstacle)) {
        problems.push_back("the box is not finite or too large to carve: it needs " +
                           NavigationMath::NumberText(pieces) + " pieces, at most " +
                           NavigationMath::NumberText(NavigationCore::kMaxPiecesPerObstacle));
    }
}

// The record stays even when the box proves too large to cut; DetectMovedObstacles can then try
// again once the pose changes.
void ObstacleCarver::CarveObstacle(NavObstacle& obstacle) {
    const std::uint32_t id = nextObstacleId_++;
    ObstacleRecord& record = obstacles_[id];
    record.obstacle = &obstacle;
    obstacle.recordId_ = id;
    QueueObstaclePieces(id, record);
}

// Cuts the obstacle at its present pose into queued additions. It does not take out earlier
// pieces: a caller that cuts again must call QueueObstacleRemoval first, so that the removals
// stand ahead in the queue.
void ObstacleCarver::QueueObstaclePieces(std::uint32_t id, ObstacleRecord& record) {
    const NavObstacle& obstacle = *record.obstacle;
    const Transform& t = obstacle.GetTransform();
    // Noted before the size check below, so that an obstacle left out is not taken for a moved one
    // at each detection.
    record.position = t.Position();
    record.rotation = t.Rotation();
    record.scale = t.LossyScale();
    ++record.generation;

    Vec3 corners[8];
    NavigationMath::BoxCorners(t, obstacle._center, obstacle._size, corners);
    Vec3 lo;
    Vec3 hi;
    NavigationMath::Bounds(corners, lo, hi);
    // The sides grow by the agent's radius, because paths are made for the agent's centre.
    const float r = settings_.agentRadius;
    // Ground is blocked where a standing figure's body would reach into the box.
    const float bottom = lo.y - settings_.agentHeight;
    // For a box from y 1.0 to 2.5 and an agent 1.8 high, the blocked span is -0.8 to 2.5: ground
    // at 0 is cut, ground at -1 stays walkable beneath.
    const float top = hi.y;
    record.boundsMin = {lo.x - r, bottom, lo.z - r};
    record.boundsMax = {hi.x + r, top, hi.z + r};
    const double pieces = ObstaclePieceCount(obstacle);
    if (!(pieces <= NavigationCore::kMaxPiecesPerObstacle)) {
        if (!record.toldTooLarge) {
            record.toldTooLarge = true;
            std::fprintf(stderr,
                         "navigation: the obstacle on %s is not finite or too large to carve "
                         "(%s pieces, at most %s); it is left out of the mesh\n",
                         TextEcho::Named(obstacle.GetObject().Name()).c_str(),
                         NavigationMath::NumberText(pieces).c_str(),
                         NavigationMath::NumberText(NavigationCore::kMaxPiecesPerObstacle).c_str());
        }
        // No refs and no queued pieces: a later removal of this record has nothing to take out.
        return;
    }

    const Vec3 euler = record.rotation.Euler();
    // True near any multiple of 180 degrees, as a half turn leaves the box's sides upright.
    // 179.995 is 0.005 away from 180 and passes; 90 is 90 away from both ends and fails.
    auto level = [](float degrees) {
        const float d = std::fmod(degrees, 180.0f);
        return std::min(std::fabs(d), std::fabs(180.0f - std::fabs(d))) < 0.01f;
    };
    const float maxPiece = MaxPiece();
    // The tile cache's boxes turn about the vertical axis only, so a tilted box is replaced by its
    // world bounds, which may cut more ground than the box covers.
    if (!level(euler.x) || !level(euler.z)) {
        const Vec3 extent = hi - lo;
        // The limit check above keeps these counts small enough for an int.
        const int nx = static_cast<int>(Pieces(extent.x, maxPiece));
        const int nz = static_cast<int>(Pieces(extent.z, maxPiece));
        for (int i = 0; i < nx; ++i) {
            for (int k = 0; k < nz; ++k) {
                ObstacleOp op;
                op.add = true;
                op.recordId = id;
                op.generation = record.generation;
                op.piece.aligned = true;
                // With lo.x 0, an extent of 6 and 3 pieces, the centres are 1, 3 and 5, each with
                // a half size of 1 plus the radius, so neighbours overlap and leave no gap.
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
    // A mirrored object has a negative scale, but half extents must not be negative.
    const Vec3 size{std::fabs(obstacle._size.x * record.scale.x),
                    std::fabs(obstacle._size.y * record.scale.y),
                    std::fabs(obstacle._size.z * record.scale.z)};
    const Vec3 centre = t.TransformPoint(obstacle._center);
    const float yaw = euler.y * kDegToRad;
    // The box's own x and z axes after the yaw. They must agree with the turn the tile cache gives
    // each piece, or the pieces of a long box would not line up: at 90 degrees, right is (0, 0,
    // -1) and forward is (1, 0, 0).
    const Vec3 right{Cos(yaw), 0.0f, -Sin(yaw)};
    const Vec3 forward{Sin(yaw), 0.0f, Cos(yaw)};
    const int nx = static_cast<int>(Pieces(size.x, maxPiece));
    const int nz = static_cast<int>(Pieces(size.z, maxPiece));
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            // A size of 6 in 3 pieces gives offsets of -2, 0 and 2 from the centre.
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

float ObstacleCarver::MaxPiece() const {
    // Split long boxes so that no piece touches more than 2 x 2 tiles (the tile cache tracks
    // a few tiles per obstacle).
    const float tile = static_cast<float>(settings_.tileSize) * settings_.cellSize;
    // A square turned by 45 degrees spans about 1.415 times its side, hence the division. For a 12
    // unit tile and a radius of 0.5 this gives 11 / 1.415, about 7.8. The floor of four cells
    // keeps the divisor in Pieces above zero when the radius is large against the tile.
    return std::max(settings_.cellSize * 4.0f, (tile - 2.0f * settings_.agentRadius) / 1.415f);
}

double ObstacleCarver::ObstaclePieceCount(const NavObstacle& obstacle) const {
    const Transform& t = obstacle.GetTransform();
    Vec3 corners[8];
    NavigationMath::BoxCorners(t, obstacle._center, obstacle._size, corners);
    Vec3 lo;
    Vec3 hi;
    NavigationMath::Bounds(corners, lo, hi);
    if (!NavigationMath::BoxInRange(lo, hi)) {
        // Infinity fails the limit in both callers, so a box out of range never reaches the casts
        // to int.
        return std::numeric_limits<double>::infinity();
    }
    const float maxPiece = MaxPiece();
    // The same cut as QueueObstaclePieces: bounds for a tilted box, the box itself otherwise.
    const Vec3 euler = t.Rotation().Euler();
    // Must stay the same test as in QueueObstaclePieces, which relies on this count to bound the
    // pieces it makes.
    auto level = [](float degrees) {
        const float d = std::fmod(degrees, 180.0f);
        return std::min(std::fabs(d), std::fabs(180.0f - std::fabs(d))) < 0.01f;
    };
    if (!level(euler.x) || !level(euler.z)) {
        return Pieces(hi.x - lo.x, maxPiece) * Pieces(hi.z - lo.z, maxPiece);
    }
    const Vec3 scale = t.LossyScale();
    return Pieces(std::fabs(obstacle._size.x * scale.x), maxPiece) *
           Pieces(std::fabs(obstacle._size.z * scale.z), maxPiece);
}

void ObstacleCarver::QueueObstacleRemoval(ObstacleRecord& record) {
    // Each removal carries its own ref, so it still works after the record is erased.
    for (unsigned int ref : record.refs) {
        ObstacleOp op;
        op.add = false;
        op.ref = ref;
        obstacleOps_.push_back(op);
    }
    // Without this, a second removal before the next cut would queue the same refs twice.
    record.refs.clear();
    ++record.generation;  // pieces still waiting to go in are void
}

void ObstacleCarver::ObstacleEnabled(NavObstacle& obstacle) {
    if (obstacle.recordId_ != 0) {
        return;
    }
    CarveObstacle(obstacle);
}

// Must run before the component is destroyed, since the record points to it. Additions still
// queued find no record under the old id and are dropped by RunWork.
void ObstacleCarver::ObstacleDisabled(NavObstacle& obstacle) {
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

void ObstacleCarver::DetectMovedObstacles() {
    for (auto& [id, record] : obstacles_) {
        const Transform& t = record.obstacle->GetTransform();
        // Compared with the pose at the last cut, not the last frame, so slow drift adds up until
        // it counts. The limits are squared lengths: 0.001 units of movement and 0.0001 of scale.
        // The dot product is taken without its sign because a quaternion and its negative are the
        // same rotation; its limit is a turn of roughly 0.05 degrees.
        const bool moved = (t.Position() - record.position).SquaredLength() > 1e-6f ||
                           std::fabs(Dot(t.Rotation(), record.rotation)) < 0.9999999f ||
                           (t.LossyScale() - record.scale).SquaredLength() > 1e-8f;
        if (moved) {
            QueueObstacleRemoval(record);
            QueueObstaclePieces(id, record);
        }
    }
}

bool ObstacleCarver::RecarveOver(Vec3 tileMin, Vec3 tileMax) {
    bool carved = false;
    for (auto& [id, record] : obstacles_) {
        // These bounds include the agent's radius, so an obstacle standing just beside the box
        // counts as well.
        if (NavigationMath::OverlapsXZ(record.boundsMin, record.boundsMax, tileMin, tileMax)) {
            QueueObstacleRemoval(record);
            QueueObstaclePieces(id, record);
            carved = true;
        }
    }
    return carved;
}

int ObstacleCarver::RunWork(int maxBuilds) {
    int builds = 0;
    while (true) {
        // A new batch goes in only once the rebuilds of the last one are done, which keeps the
        // tile cache's own queues within their limits.
        if (tileCacheIdle_) {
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
                // The obstacle left or was cut again after this piece was queued. Skipped pieces
                // do not count towards the batch.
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
                    // The piece is already off the queue and is not tried again until its obstacle
                    // is next cut.
                    continue;
                }
                found->second.refs.push_back(ref);
                ++submitted;
            }
            // Nothing submitted means the queue ran empty, as the inner loop ends otherwise only
            // at a full batch.
            if (submitted == 0) {
                return builds;
            }
            tileCacheIdle_ = false;
        }
        // Checked after the hand-over, so a limit of 0 can still submit a batch but rebuilds
        // nothing.
        if (maxBuilds >= 0 && builds >= maxBuilds) {
            return builds;
        }
        bool upToDate = false;
        // One call rebuilds at most one tile, which is what lets the caller spread a batch over
        // several frames.
        tileCache_->update(0.0f, navMesh_, &upToDate);
        ++builds;
        tileCacheIdle_ = upToDate;
    }
}

}  // namespace pinfall
