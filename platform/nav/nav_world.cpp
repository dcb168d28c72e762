/*
 * Builds one Recast/Detour navigation mesh from the enabled surfaces and moves agents over it with
 * a Detour crowd. Queries and the frame hook go through EnsureBuilt, which rebuilds when the world
 * is dirty. Build takes agents out of the old crowd, and a later Update puts them into the new
 * one. Update places agents, starts or stops them, steps the crowd, then copies positions back to
 * the transforms. An agent whose path uses an off-mesh link leaves the crowd at the link's start
 * and is placed again at its end.
 */
#include "platform/nav/nav_world.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/object/scene_object.h"
#include "platform/physics/collider.h"

namespace platform {

namespace {

// These size stack buffers for path polygons and path corners. A path with more polygons than fit
// is cut short and comes out of FindPath as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxStraight = 512;
// Build puts this flag on walkable polygons and on links, and both the query filter and the
// crowd's filter ask for it. A polygon without it is neither found nor crossed.
constexpr unsigned short kWalkFlag = 1;
// Closer than this to the destination counts as arrived, whatever the stopping distance.
constexpr float kArrive = 0.05f;
// How far from the mesh a point may lie and still be found on it.
const float kSearchExtents[3] = {2.0f, 4.0f, 2.0f};

glm::vec3 V(const float* p) { return glm::vec3(p[0], p[1], p[2]); }

// Detour objects come from Detour's own allocator, so the smart pointers must release them through
// its matching free calls instead of delete.
void DeleteMesh(dtNavMesh* m) { dtFreeNavMesh(m); }
void DeleteQuery(dtNavMeshQuery* q) { dtFreeNavMeshQuery(q); }
void DeleteCrowd(dtCrowd* c) { dtFreeCrowd(c); }

// Takes n points packed as x, y, z; fewer than two give 0. The points (0,0,0), (3,0,0), (3,0,4)
// give 3 + 4 = 7.
float StraightLength(const float* pts, int n) {
    float len = 0;
    for (int i = 1; i < n; ++i) len += dtVdist(&pts[(i - 1) * 3], &pts[i * 3]);
    return len;
}

// Recast's working data, freed on every way out of a build.
struct RecastBuild {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // The free calls accept null, so a build that stops after any step can simply return. Detour
    // packs its own copy of the mesh data, so nothing here is needed once the build ends.
    ~RecastBuild() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Appends a triangle turned so that Recast's normal (cross of its two first edges) points along
// `outward`.
void AddTriangle(std::vector<int>& tris, const std::vector<float>& verts, int a, int b, int c,
                 glm::vec3 outward) {
    glm::vec3 pa = V(&verts[a * 3]), pb = V(&verts[b * 3]), pc = V(&verts[c * 3]);
    glm::vec3 n = glm::cross(pb - pa, pc - pa);
    // Swapping two corners reverses the normal. With a (0,0,0), b (1,0,0), c (1,0,1) the cross
    // product is (0,-1,0); for an upward `outward` the dot product is negative, so b and c trade
    // places. Recast takes slope from this normal, and a floor wound the wrong way would not count
    // as ground.
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
}

}  // namespace

// What FindPath returns: the polygons crossed in order, both ends snapped to the mesh, and the
// length along the corners. When `partial` is set, the polygons stop short of the goal and `end`
// is the closest point on the last one.
struct NavWorld::Path {
    std::vector<dtPolyRef> polys;
    glm::vec3 start{0.0f}, end{0.0f};
    float length = 0.0f;
    bool partial = false;
};

NavWorld::NavWorld(Engine& engine)
    : engine_(engine),
      mesh_(nullptr, &DeleteMesh),
      query_(nullptr, &DeleteQuery),
      crowd_(nullptr, &DeleteCrowd) {
    filter_ = std::make_unique<dtQueryFilter>();
    filter_->setIncludeFlags(kWalkFlag);
    // The hook captures `this`, so it must not outlive the world.
    hook_ = engine_.AddHook(Phase::Timers, kAgentOrder,
                            [this] { Update(static_cast<float>(engine_.TimeValues().deltaTime)); });
}

NavWorld::~NavWorld() {
    // The hook goes first so that no Update runs during teardown. Remove then clears each agent's
    // world_ pointer and shortens agents_, which is what ends the loop.
    engine_.RemoveHook(hook_);
    while (!agents_.empty()) Remove(*agents_.back());
}

NavWorld* NavWorld::Current() {
    Engine* e = Engine::Current();
    return e ? e->FindService<NavWorld>() : nullptr;
}

// Reports the mesh as it stands, without triggering a build. Detour stores each link as an extra
// polygon in the tile, so links are subtracted: 10 polygons of which 2 are links give 8. The mesh
// is created as a single tile, so tile 0 holds it all.
int NavWorld::PolyCount() const {
    if (!mesh_) return 0;
    const dtNavMesh& m = *mesh_;
    const dtMeshTile* tile = m.getTile(0);
    return tile && tile->header ? tile->header->polyCount - tile->header->offMeshConCount : 0;
}

// ---------------------------------------------------------------------------------------------
// Building

bool NavWorld::EnsureBuilt() {
    // A failed build also clears dirty_, so the answer stays false without a new attempt each
    // frame until the world is marked dirty again.
    if (dirty_) Build();
    return mesh_ != nullptr;
}

void NavWorld::Build() {
    dirty_ = false;
    // Slots are indices into the crowd about to be freed, so they are given up while it still
    // exists. The query and crowd refer to the mesh and are released before it.
    for (auto* a : agents_) Unplace(*a);
    crowd_.reset();
    query_.reset();
    mesh_.reset();

    std::vector<NavMeshSurface*> surfaces;
    for (auto* s : engine_.FindObjectsOfType<NavMeshSurface>())
        if (s->IsActiveAndEnabled()) surfaces.push_back(s);
    if (surfaces.empty()) return;
    // The first enabled surface sets the agent size and cell sizes for the whole mesh; the others
    // contribute their sources and links.
    settings_ = surfaces.front()->settings;
    const NavMeshBuildSettings& st = settings_;
    std::string where = "navigation surface '" + surfaces.front()->ObjectName() + "'";
    // The negated comparisons also refuse NaN. The sizes must be positive because the cell counts
    // below divide by cellSize and cellHeight. A radius of zero is allowed and takes nothing off
    // the edges.
    if (!(st.cellSize > 0) || !(st.cellHeight > 0) || !(st.agentHeight > 0) || st.agentRadius < 0) {
        Log::Error(where + ": cell size, cell height and agent height must be positive",
                   surfaces.front());
        return;
    }

    // Geometry of every source, in world space.
    std::vector<float> verts;
    // Triples of indices into verts, which counts in floats; hence the divisions by 3 below.
    // walkableTri runs parallel to it with one entry per triangle.
    std::vector<int> tris;
    std::vector<unsigned char> walkableTri;
    std::vector<OffMeshLink*> linkSources;
    for (auto* s : surfaces) {
        for (auto* src : s->Owner().GetComponentsInChildren<NavMeshSource>()) {
            glm::mat4 m = src->GetTransform().LocalToWorldMatrix();
            glm::vec3 size = src->size, center = src->center;
            if (src->fromCollider) {
                auto* box = src->Owner().GetComponent<BoxCollider>();
                if (!box) {
                    Log::Error(
                        where + ": NavMeshSource on '" + src->ObjectName() +
                            "' has fromCollider set but its object has no BoxCollider; skipped",
                        src);
                    continue;
                }
                size = box->Size();
                center = box->Center();
            }
            // Half extents; the absolute value makes a negative size describe the same box as a
            // positive one.
            glm::vec3 h = glm::abs(size) * 0.5f;
            // Corner numbers below count from this source's first vertex, so they need this offset
            // past the vertices of earlier sources.
            int base = static_cast<int>(verts.size() / 3);
            glm::vec3 centre = glm::vec3(m * glm::vec4(center, 1.0f));
            std::size_t before = tris.size();
            if (src->shape == NavMeshSource::Shape::Plane) {
                const glm::vec2 c[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (auto& k : c) {
                    glm::vec3 p =
                        glm::vec3(m * glm::vec4(center + glm::vec3(k.x * h.x, 0, k.y * h.z), 1.0f));
                    verts.insert(verts.end(), {p.x, p.y, p.z});
                }
                // With w = 0 the matrix leaves out translation, giving the object's own up
                // direction in world space. A plane turned upside down therefore faces down and
                // fails the slope test.
                glm::vec3 up = glm::vec3(m * glm::vec4(0, 1, 0, 0));
                AddTriangle(tris, verts, base, base + 1, base + 2, up);
                AddTriangle(tris, verts, base, base + 2, base + 3, up);
            } else {
                // Each bit of i picks a side on one axis: i = 5 (binary 101) gives (1, -1, 1).
                for (int i = 0; i < 8; ++i) {
                    glm::vec3 k((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
                    glm::vec3 p = glm::vec3(m * glm::vec4(center + k * h, 1.0f));
                    verts.insert(verts.end(), {p.x, p.y, p.z});
                }
                // Six faces as corner-index quads (bit 0 = x, bit 1 = y, bit 2 = z).
                const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
                for (auto& f : faces) {
                    // The direction from the box's centre to a face's middle points outward even
                    // if the transform mirrors the box, where a fixed corner order would flip. For
                    // an untransformed unit box, corners 2, 3, 7 and 6 average to (0, 0.5, 0), so
                    // the top faces up.
                    glm::vec3 mid(0.0f);
                    for (int i : f) mid += V(&verts[(base + i) * 3]);
                    glm::vec3 out = mid * 0.25f - centre;
                    AddTriangle(tris, verts, base + f[0], base + f[1], base + f[2], out);
                    AddTriangle(tris, verts, base + f[0], base + f[2], base + f[3], out);
                }
            }
            // Only the triangles added since `before` take this source's flag. A first box adds 12
            // triangles, so entries 0 to 11 are set.
            walkableTri.resize(tris.size() / 3, 0);
            for (std::size_t t = before / 3; t < tris.size() / 3; ++t)
                walkableTri[t] = src->walkable ? 1 : 0;
        }
        for (auto* l : s->Owner().GetComponentsInChildren<OffMeshLink>()) linkSources.push_back(l);
    }
    // Obstacles count as triangles too, so a level with nothing but obstacles gets past this test
    // and ends at the build check further down.
    if (tris.empty()) {
        Log::Warning(where + " has no walkable sources below it; no navigation mesh was built",
                     surfaces.front());
        return;
    }

    rcConfig cfg{};
    cfg.cs = st.cellSize;
    cfg.ch = st.cellHeight;
    cfg.walkableSlopeAngle = st.maxSlope;
    // Height and radius round up and climb rounds down, so whole cells err on the strict side. The
    // default settings give a height of 2.0 / 0.1 = 20 cells, a climb of 0.4 / 0.1 = 4 and a
    // radius of 0.5 / 0.1667, rounded up to 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(st.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(st.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cfg.cs));
    // Long borders are split at 12 world units, which is 71 cells at the default cell size.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas count cells, so their world size follows cellSize: 64 cells of 0.1667 cover
    // about 1.8 square units. Isolated ground smaller than that is dropped.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Room above the highest floor for the agents' height.
    cfg.bmax[1] += st.agentHeight + cfg.ch;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Multiplied in 64 bits because the product of two ints could overflow. The limit bounds the
    // memory and time of a build; at the default cell size it is a square of about 683 units a
    // side.
    if (static_cast<long long>(cfg.width) * cfg.height > 4096LL * 4096LL) {
        Log::Error(
            where + ": the walkable area is too large for cell size " + std::to_string(cfg.cs),
            surfaces.front());
        return;
    }

    // Recast's own logging is off, so the errors written in this function are what reports a
    // failure.
    rcContext ctx(false);
    RecastBuild rb;
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                            areas.data());
    // Runs after the slope test, which would otherwise mark an obstacle's flat top as ground. The
    // triangles are still rasterised, so the obstacle fills its space and blocks the ground there.
    for (int i = 0; i < ntris; ++i)
        if (!walkableTri[static_cast<std::size_t>(i)])
            areas[static_cast<std::size_t>(i)] = RC_NULL_AREA;
    rb.hf = rcAllocHeightfield();
    rb.chf = rcAllocCompactHeightfield();
    rb.cset = rcAllocContourSet();
    rb.pmesh = rcAllocPolyMesh();
    rb.dmesh = rcAllocPolyMeshDetail();
    // Each step needs the output of the one before; && stops at the first failure and leaves the
    // rest unrun.
    bool ok = rb.hf && rb.chf && rb.cset && rb.pmesh && rb.dmesh &&
              rcCreateHeightfield(&ctx, *rb.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                  cfg.ch) &&
              rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris,
                                   *rb.hf, cfg.walkableClimb);
    if (ok) {
        // This filter goes first because it adds ground: an unwalkable span within climb height of
        // walkable ground just beneath it becomes walkable. The next two take ground away at
        // ledges and under low ceilings, and must see its result.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rb.hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rb.hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rb.hf);
        // Erosion comes before the regions are built, so the mesh keeps an agent's centre about a
        // radius away from walls and edges.
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rb.hf,
                                       *rb.chf) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rb.chf) &&
             rcBuildDistanceField(&ctx, *rb.chf) &&
             rcBuildRegions(&ctx, *rb.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *rb.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *rb.cset) &&
             rcBuildPolyMesh(&ctx, *rb.cset, cfg.maxVertsPerPoly, *rb.pmesh) &&
             rcBuildPolyMeshDetail(&ctx, *rb.pmesh, *rb.chf, cfg.detailSampleDist,
                                   cfg.detailSampleMaxError, *rb.dmesh);
    }
    if (!ok || rb.pmesh->npolys == 0) {
        Log::Error(
            where +
                ": the navigation mesh could not be built (no walkable area left after the agent "
                "radius is taken off?)",
            surfaces.front());
        return;
    }
    // Detour's filter works on flags, so the flag must be derived from the area before the area is
    // overwritten. One area id for all polygons gives them all the same travel cost.
    for (int i = 0; i < rb.pmesh->npolys; ++i) {
        rb.pmesh->flags[i] = rb.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        rb.pmesh->areas[i] = 0;
    }

    // Parallel arrays with one entry per link, except conVerts, which holds six floats: start,
    // then end.
    std::vector<float> conVerts, conRad;
    std::vector<unsigned char> conDir, conArea;
    std::vector<unsigned short> conFlags;
    std::vector<unsigned int> conIds;
    for (auto* l : linkSources) {
        glm::vec3 a = l->StartPosition(), b = l->EndPosition();
        conVerts.insert(conVerts.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
        // Erosion pulls the mesh back from edges by about the agent radius, so the fallback
        // reaches over that gap plus two cells: 0.5 + 2 * 0.1667 = 0.83 with the default settings.
        // A negative radius takes the fallback as well.
        conRad.push_back(l->connectRadius > 0 ? l->connectRadius
                                              : st.agentRadius + 2.0f * st.cellSize);
        conDir.push_back(l->bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        conArea.push_back(0);
        conFlags.push_back(kWalkFlag);
        conIds.push_back(static_cast<unsigned int>(conIds.size()));
    }

    // The pointers borrow from the Recast data and the link arrays, which must stay alive and
    // unchanged until dtCreateNavMeshData has packed them into its own block.
    dtNavMeshCreateParams params{};
    params.verts = rb.pmesh->verts;
    params.vertCount = rb.pmesh->nverts;
    params.polys = rb.pmesh->polys;
    params.polyAreas = rb.pmesh->areas;
    params.polyFlags = rb.pmesh->flags;
    params.polyCount = rb.pmesh->npolys;
    params.nvp = rb.pmesh->nvp;
    params.detailMeshes = rb.dmesh->meshes;
    params.detailVerts = rb.dmesh->verts;
    params.detailVertsCount = rb.dmesh->nverts;
    params.detailTris = rb.dmesh->tris;
    params.detailTriCount = rb.dmesh->ntris;
    params.offMeshConVerts = conVerts.empty() ? nullptr : conVerts.data();
    params.offMeshConRad = conRad.empty() ? nullptr : conRad.data();
    params.offMeshConDir = conDir.empty() ? nullptr : conDir.data();
    params.offMeshConAreas = conArea.empty() ? nullptr : conArea.data();
    params.offMeshConFlags = conFlags.empty() ? nullptr : conFlags.data();
    params.offMeshConUserID = conIds.empty() ? nullptr : conIds.data();
    params.offMeshConCount = static_cast<int>(conIds.size());
    // These three are in world units, unlike the cell counts of the same names in cfg.
    params.walkableHeight = st.agentHeight;
    params.walkableRadius = st.agentRadius;
    params.walkableClimb = st.maxClimb;
    rcVcopy(params.bmin, rb.pmesh->bmin);
    rcVcopy(params.bmax, rb.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        Log::Error(where + ": Detour rejected the navigation mesh data", surfaces.front());
        return;
    }
    mesh_.reset(dtAllocNavMesh());
    // DT_TILE_FREE_DATA passes ownership of `data` to the mesh only if init succeeds, so the
    // failure path has to free it here.
    if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        mesh_.reset();
        Log::Error(where + ": the navigation mesh could not be created", surfaces.front());
        return;
    }
    query_.reset(dtAllocNavMeshQuery());
    // The crowd is set up for a largest agent radius, so agents already listed are counted along
    // with the setting.
    float maxRadius = std::max(1.0f, st.agentRadius);
    for (auto* a : agents_) maxRadius = std::max(maxRadius, a->radius_);
    crowd_.reset(dtAllocCrowd());
    // Mesh, query and crowd end up either all present or all null. That lets EnsureBuilt test
    // mesh_ alone and its callers use the other two without a check.
    if (!query_ || dtStatusFailed(query_->init(mesh_.get(), 4096)) || !crowd_ ||
        !crowd_->init(kMaxAgents, maxRadius, mesh_.get())) {
        crowd_.reset();
        query_.reset();
        mesh_.reset();
        Log::Error(where + ": the navigation query could not be set up", surfaces.front());
        return;
    }
    // Crowd agents steer with the crowd's own filter 0, not filter_, so it has to be given the
    // same flag.
    crowd_->getEditableFilter(0)->setIncludeFlags(kWalkFlag);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool NavWorld::SamplePosition(glm::vec3 point, float maxDistance, NavMeshHit& hit) {
    if (!EnsureBuilt()) return false;
    // These are half sizes of a box, whose corners lie farther away than maxDistance, so the real
    // distance is tested at the end. With maxDistance 1, a point offset by (0.9, 0.9, 0) is inside
    // the box but 1.27 away and is refused; `hit` has been filled in by then. A search that finds
    // nothing still succeeds, with ref left at 0.
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&point.x, ext, filter_.get(), &ref, nearest)) ||
        !ref)
        return false;
    hit.position = V(nearest);
    hit.distance = glm::distance(point, hit.position);
    return hit.distance <= maxDistance;
}

bool NavWorld::FindPath(glm::vec3 from, glm::vec3 to, Path& out) {
    // Does not build by itself; callers have gone through EnsureBuilt or hold a crowd slot.
    // Returns false if either end has no mesh within the search extents, and `out` is then
    // untouched.
    if (!query_) return false;
    dtPolyRef startRef = 0, endRef = 0;
    float startPt[3], endPt[3];
    query_->findNearestPoly(&from.x, kSearchExtents, filter_.get(), &startRef, startPt);
    query_->findNearestPoly(&to.x, kSearchExtents, filter_.get(), &endRef, endPt);
    if (!startRef || !endRef) return false;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    query_->findPath(startRef, endRef, startPt, endPt, filter_.get(), polys, &npolys,
                     kMaxPathPolys);
    if (npolys == 0) return false;
    // When the goal cannot be reached, findPath ends at the polygon it found closest to it. Moving
    // the end point onto that polygon makes `end` and `length` describe a path that can be walked.
    out.partial = polys[npolys - 1] != endRef;
    if (out.partial) query_->closestPointOnPoly(polys[npolys - 1], endPt, endPt, nullptr);
    float straight[kMaxStraight * 3];
    int nstraight = 0;
    query_->findStraightPath(startPt, endPt, polys, npolys, straight, nullptr, nullptr, &nstraight,
                             kMaxStraight);
    out.polys.assign(polys, polys + npolys);
    out.start = V(startPt);
    out.end = V(endPt);
    out.length = StraightLength(straight, nstraight);
    return true;
}

float NavWorld::PathLength(glm::vec3 from, glm::vec3 to) {
    // -1 means no mesh or no path. For a partial path the result is the length up to where it
    // stops.
    if (!EnsureBuilt()) return -1.0f;
    Path p;
    return FindPath(from, to, p) ? p.length : -1.0f;
}

// ---------------------------------------------------------------------------------------------
// Agents

void NavWorld::Add(NavMeshAgent& a) {
    // An agent already in a world is left alone. A new one is only listed here; the next Update,
    // SetDestination or Warp puts it on the mesh, so agents may be added before one exists.
    if (a.world_) return;
    // Authored values bypass the setters; the crowd needs positive sizes and rates.
    auto check = [&](float& v, const char* field, float fallback, bool zeroOk) {
        // NaN fails the comparison and infinity fails isfinite, so both are replaced by the
        // fallback, as are values out of range.
        if ((zeroOk ? v >= 0.0f : v > 0.0f) && std::isfinite(v)) return;
        Log::Error("NavMeshAgent on '" + a.ObjectName() + "': field '" + field + "' must be " +
                       (zeroOk ? "zero or more" : "positive") + ", got " + std::to_string(v) +
                       "; using " + std::to_string(fallback),
                   &a);
        v = fallback;
    };
    check(a.speed_, "speed", 3.5f, true);
    check(a.acceleration_, "acceleration", 8.0f, false);
    check(a.radius_, "radius", 0.5f, false);
    check(a.height_, "height", 2.0f, false);
    check(a.stopping_distance_, "stoppingDistance", 0.0f, true);
    a.world_ = this;
    a.slot_ = -1;
    // Until the first write there is no position to compare with, and Update must not take the
    // authored one for a move by game code.
    a.written_valid_ = false;
    a.params_dirty_ = true;
    agents_.push_back(&a);
}

void NavWorld::Remove(NavMeshAgent& a) {
    if (a.world_ != this) return;
    // Must come before the agent is forgotten, since the crowd would otherwise keep its slot
    // occupied.
    Unplace(a);
    a.world_ = nullptr;
    a.on_link_ = false;
    a.link_ = {};
    a.velocity_ = glm::vec3(0.0f);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

void NavWorld::ApplyParams(NavMeshAgent& a) {
    // An agent outside the crowd keeps params_dirty_ set, and Place applies the values once it has
    // a slot.
    if (a.slot_ < 0) return;
    dtCrowdAgentParams p{};
    p.radius = a.radius_;
    p.height = a.height_;
    p.maxAcceleration = a.acceleration_;
    p.maxSpeed = a.speed_;
    // Agents pass through each other: with no neighbours in range the crowd neither avoids nor
    // pushes, so a standing agent is never shoved off its spot by others walking at it.
    p.collisionQueryRange = 0.0f;
    p.pathOptimizationRange = a.radius_ * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 0.0f;
    p.userData = &a;
    crowd_->updateAgentParameters(a.slot_, &p);
    a.params_dirty_ = false;
}

void NavWorld::Place(NavMeshAgent& a, glm::vec3 meshPos) {
    // Reports nothing back: callers look at slot_ afterwards, where a negative value means the
    // agent is not on the mesh.
    if (!crowd_ || a.slot_ >= 0) return;
    dtCrowdAgentParams p{};
    p.radius = a.radius_;
    p.height = a.height_;
    int idx = crowd_->addAgent(&meshPos.x, &p);
    if (idx < 0) {
        Log::Error("Navigation agent on '" + a.ObjectName() + "' could not be placed: more than " +
                       std::to_string(kMaxAgents) + " agents",
                   &a);
        return;
    }
    const dtCrowdAgent* ag = crowd_->getAgent(idx);
    // addAgent hands out a slot even when no polygon is near and marks the agent invalid. The slot
    // is given back without a log entry, because Update tries again every frame while the agent is
    // off the mesh.
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        crowd_->removeAgent(idx);
        return;
    }
    a.slot_ = idx;
    a.moving_ = false;
    a.position_ = V(ag->npos);
    // UpdateRemaining recomputes once the agent is more than 0.001 from this point, and 1000 units
    // on each axis ensures that.
    a.remaining_from_ = a.position_ + glm::vec3(1e3f);  // stale: recompute
    a.params_dirty_ = true;
    ApplyParams(a);
}

// destination_, has_path_ and remaining_ survive. After a rebuild, Update can therefore place the
// agent again and send it on to the same goal.
void NavWorld::Unplace(NavMeshAgent& a) {
    if (a.slot_ >= 0 && crowd_) crowd_->removeAgent(a.slot_);
    a.slot_ = -1;
    a.moving_ = false;
}

void NavWorld::StartMoving(NavMeshAgent& a) {
    Path path;
    // If no path is found moving_ stays false, and Update tries again next frame for as long as
    // the agent still has somewhere to go.
    if (a.slot_ < 0 || !FindPath(a.position_, a.destination_, path)) return;
    // Hand the crowd the path we found, as if its own request had completed: no pending frames.
    // A corridor through a link ends at the link's start.
    a.next_link_ = {};
    a.beyond_link_ = 0.0f;
    glm::vec3 target = path.end;
    std::size_t count = path.polys.size();
    // Starts at 1 because the polygon before a link tells which end is entered. The search stops
    // at the first link; the rest of the way is planned again after the crossing.
    for (std::size_t k = 1; k < path.polys.size(); ++k) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh_->getTileAndPolyByRefUnsafe(path.polys[k], &tile, &poly);
        if (poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION) continue;
        // The end points come back in travel order, so s is the near end even when a bidirectional
        // link is taken backwards.
        glm::vec3 s, e;
        if (dtStatusFailed(mesh_->getOffMeshConnectionPolyEndPoints(path.polys[k - 1],
                                                                    path.polys[k], &s.x, &e.x)))
            break;
        count = k;
        target = s;
        // A link's start may lie off the mesh, so the crowd is sent to the nearest point of the
        // last polygon before it.
        query_->closestPointOnPoly(path.polys[k - 1], &s.x, &target.x, nullptr);
        a.next_link_ = {true, s, e};
        float straight[kMaxStraight * 3];
        int n = 0;
        query_->findStraightPath(&a.position_.x, &target.x, path.polys.data(),
                                 static_cast<int>(count), straight, nullptr, nullptr, &n,
                                 kMaxStraight);
        // What is left after reaching the link, crossing included: a path of 12 with 5 up to the
        // link leaves 7. The corridor no longer covers that part, so UpdateRemaining adds it.
        a.beyond_link_ = std::max(0.0f, path.length - StraightLength(straight, n));
        path.partial = false;
        break;
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.slot_);
    // count is at least 1, since the loop starts at 1, so the corridor is never empty. The target
    // fields below must agree with its last polygon and point, because the crowd checks them when
    // deciding whether to replan.
    ag->corridor.reset(path.polys.front(), ag->npos);
    ag->corridor.setCorridor(&target.x, path.polys.data(), static_cast<int>(count));
    ag->boundary.reset();
    ag->partial = path.partial;
    ag->targetRef = path.polys[count - 1];
    dtVcopy(ag->targetPos, &target.x);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    a.moving_ = true;
}

void NavWorld::StopMoving(NavMeshAgent& a) {
    if (a.slot_ >= 0) {
        // A requested velocity of zero lets the agent brake within its acceleration while it stays
        // in the crowd. has_path_ is kept, so a stopped agent can resume.
        const float zero[3] = {0, 0, 0};
        crowd_->requestMoveVelocity(a.slot_, zero);
    }
    a.moving_ = false;
}

bool NavWorld::SetDestination(NavMeshAgent& a, glm::vec3 point) {
    if (!EnsureBuilt()) return false;
    // Halted at a link, the agent has no slot, so the new path is planned from the far end and the
    // crossing carries on. If there is no path from there, the old destination stays.
    if (a.on_link_ && a.slot_ < 0) {
        Path rest;
        if (!FindPath(a.link_.endPos, point, rest)) return false;
        a.destination_ = rest.end;
        a.has_path_ = true;
        a.remaining_ = glm::distance(a.position_, a.link_.endPos) + rest.length;
        return true;
    }
    if (a.slot_ < 0) {
        // The object sits base_offset_ above the mesh: at height 3 with an offset of 1, the mesh
        // is looked for at height 2.
        glm::vec3 p = a.GetTransform().Position() - glm::vec3(0, a.base_offset_, 0);
        Place(a, p);
        if (a.slot_ < 0) return false;
    }
    Path path;
    if (!FindPath(a.position_, point, path)) return false;
    // The end of the found path, not the requested point, becomes the destination. A partial path
    // thus counts as complete when the agent reaches its end.
    a.destination_ = path.end;
    a.has_path_ = true;
    a.remaining_ = path.length;
    a.remaining_from_ = a.position_;
    if (!a.stopped_ && a.remaining_ > std::max(a.stopping_distance_, kArrive))
        StartMoving(a);
    else
        StopMoving(a);
    return true;
}

// An agent already on a link stays on it: with no slot, StopMoving just clears moving_.
void NavWorld::ResetPath(NavMeshAgent& a) {
    a.has_path_ = false;
    a.remaining_ = 0;
    StopMoving(a);
}

bool NavWorld::Warp(NavMeshAgent& a, glm::vec3 position) {
    if (!EnsureBuilt()) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    // The mesh point is looked up before the agent is touched, so a position away from the mesh
    // leaves it and its path as they were.
    query_->findNearestPoly(&position.x, kSearchExtents, filter_.get(), &ref, nearest);
    if (!ref) return false;
    Unplace(a);
    a.on_link_ = false;
    a.link_ = {};
    a.has_path_ = false;
    a.remaining_ = 0;
    a.velocity_ = glm::vec3(0.0f);
    Place(a, V(nearest));
    if (a.slot_ < 0) return false;
    // A dt of 0 skips the turning, so the object takes its new position at once and keeps its
    // rotation.
    WriteTransform(a, 0.0f);
    return true;
}

void NavWorld::CompleteOffMeshLink(NavMeshAgent& a) {
    if (!a.on_link_) return;
    // Copied because link_ is cleared before Place needs the point.
    glm::vec3 end = a.link_.endPos;
    Unplace(a);
    a.on_link_ = false;
    a.link_ = {};
    a.next_link_ = {};
    a.velocity_ = glm::vec3(0.0f);
    Place(a, end);
    if (a.slot_ < 0) return;
    WriteTransform(a, 0.0f);
    if (a.has_path_) {
        a.remaining_from_ = a.position_ + glm::vec3(1e3f);
        // Replaces the value counted down during the crossing with the path length from the
        // landing point. Update uses it to decide whether to move on.
        UpdateRemaining(a);
    }
}

// Takes the agent out of the crowd so that nothing steers it during the crossing. on_link_
// together with a negative slot_ is the halted state that SetDestination, UpdateRemaining and
// Update test for. It lasts until CompleteOffMeshLink, called by Traverse or from outside, or
// until a warp or removal.
void NavWorld::Halt(NavMeshAgent& a) {
    a.link_ = a.next_link_;
    a.next_link_ = {};
    a.on_link_ = true;
    a.velocity_ = glm::vec3(0.0f);
    a.remaining_ = glm::distance(a.position_, a.link_.startPos) + a.beyond_link_;
    Unplace(a);
}

void NavWorld::Traverse(NavMeshAgent& a, float dt) {
    glm::vec3 to = a.link_.endPos - a.position_;
    float left = glm::length(to);
    float step = a.speed_ * dt;
    // Testing for arrival first also covers left == 0, which would divide by zero below. At speed
    // 3.5 and dt 0.1 the step is 0.35, so an agent with 0.2 left lands exactly on the end.
    if (step >= left) {
        a.position_ = a.link_.endPos;
        CompleteOffMeshLink(a);
        return;
    }
    a.velocity_ = to / left * a.speed_;
    a.position_ += to / left * step;
    a.remaining_ = std::max(0.0f, a.remaining_ - step);
    WriteTransform(a, dt);
}

void NavWorld::UpdateRemaining(NavMeshAgent& a) {
    if (!a.has_path_) {
        a.remaining_ = 0;
        return;
    }
    if (a.on_link_ && a.slot_ < 0) return;  // fixed while halted at a link
    if (a.slot_ >= 0 && a.moving_) {
        const dtCrowdAgent* ag = crowd_->getAgent(a.slot_);
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            float straight[kMaxStraight * 3];
            int n = 0;
            // Measures along the live corridor, which the crowd trims as the agent advances, so no
            // new path search is needed each frame.
            query_->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                     ag->corridor.getPathCount(), straight, nullptr, nullptr, &n,
                                     kMaxStraight);
            a.remaining_ =
                StraightLength(straight, n) + (a.next_link_.valid ? a.beyond_link_ : 0.0f);
            a.remaining_from_ = a.position_;
            return;
        }
    }
    // Braking or stopped: the path from where the agent is now, when it moved.
    if (glm::distance(a.position_, a.remaining_from_) > 1e-3f) {
        // If the destination can no longer be reached the result is 0, which Update treats as
        // arrived.
        Path p;
        a.remaining_ = FindPath(a.position_, a.destination_, p) ? p.length : 0.0f;
        a.remaining_from_ = a.position_;
    }
}

void NavWorld::WriteTransform(NavMeshAgent& a, float dt) {
    Transform& t = a.GetTransform();
    if (a.update_position_) {
        t.SetPosition(a.position_ + glm::vec3(0, a.base_offset_, 0));
        // Read back from the transform because Update compares against what Position() returns,
        // which may differ slightly from the value that was set.
        a.written_ = t.Position();
        a.written_valid_ = true;
    }
    glm::vec2 flat(a.velocity_.x, a.velocity_.z);
    // Below 0.1 units per second the direction is too unsteady to follow, so the object keeps its
    // heading. In `flat`, y holds the z velocity.
    if (a.update_rotation_ && dt > 0 && glm::length(flat) > 0.1f) {
        glm::vec3 fwd = t.Forward();
        float current = glm::degrees(std::atan2(fwd.x, fwd.z));
        float target = glm::degrees(std::atan2(flat.x, flat.y));
        // Picks the shorter way round: from 170 to -170 degrees the difference of -340 becomes 20.
        // At an angular speed of 120 and dt 0.1 the turn is then limited to 12 degrees.
        float delta = std::remainder(target - current, 360.0f);
        float step = a.angular_speed_ * dt;
        float yaw = current + std::clamp(delta, -step, step);
        // Sets a pure rotation about the vertical axis, which drops any tilt the object had.
        t.SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    }
}

void NavWorld::Update(float dt) {
    // With no agents the frame hook does not build; the first query does so when it needs the
    // mesh.
    if (agents_.empty() || !EnsureBuilt()) return;
    for (auto* ap : agents_) {
        NavMeshAgent& a = *ap;
        // Picks up agents that were just added, lost their slot in a rebuild or stood off the mesh
        // last frame.
        if (a.slot_ < 0 && !a.on_link_)
            Place(a, a.GetTransform().Position() - glm::vec3(0, a.base_offset_, 0));
        if (a.slot_ < 0) continue;
        // Game code moved the object: the agent follows it there.
        if (a.update_position_ && a.written_valid_ &&
            glm::distance(a.GetTransform().Position(), a.written_) > 1e-4f) {
            // Unplace clears moving_, so it is remembered here; the path is then planned again
            // from the new place.
            bool wasMoving = a.moving_;
            Unplace(a);
            Place(a, a.GetTransform().Position() - glm::vec3(0, a.base_offset_, 0));
            if (a.slot_ < 0) continue;
            if (wasMoving) StartMoving(a);
        }
        if (a.params_dirty_) ApplyParams(a);
        bool want =
            a.has_path_ && !a.stopped_ && a.remaining_ > std::max(a.stopping_distance_, kArrive);
        if (want && !a.moving_)
            StartMoving(a);
        else if (!want && a.moving_)
            StopMoving(a);
    }
    // Runs after all starts and stops so that they take effect in this frame, and before the loop
    // that reads the results.
    if (dt > 0) crowd_->update(dt, nullptr);
    // Agents reaching a link leave the crowd here, so iterate over a copy.
    auto list = agents_;
    for (auto* ap : list) {
        NavMeshAgent& a = *ap;
        if (a.on_link_ && a.slot_ < 0) {
            if (a.auto_traverse_) Traverse(a, dt);
            continue;
        }
        if (a.slot_ < 0) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(a.slot_);
        a.position_ = V(ag->npos);
        a.velocity_ = V(ag->vel);
        UpdateRemaining(a);
        // Height is ignored because the link's start may lie above or below the mesh point the
        // agent walks to.
        if (a.moving_ && a.next_link_.valid &&
            dtVdist2D(ag->npos, &a.next_link_.startPos.x) <= std::max(a.radius_, kArrive)) {
            // Written before Halt, which zeroes the velocity that the turning relies on.
            WriteTransform(a, dt);
            Halt(a);
            continue;
        }
        // With a link still ahead the crowd's target is the link and not the destination, so
        // arrival is tested on the last stretch.
        if (a.moving_ && !a.next_link_.valid && a.remaining_ <= kArrive) StopMoving(a);
        WriteTransform(a, dt);
    }
}

}  // namespace platform
