/*
 * Builds, edits and uploads triangle meshes. CreatePrimitive collects vertices and indices in a
 * Builder and hands them to the public setters; SetTriangles checks indices against the vertices
 * already stored, so vertices have to go in first. Setters that change buffer contents mark the
 * mesh dirty, and Upload rewrites the GL buffers when that flag is set or the graphics device's
 * generation has changed. Blend shapes stay on the CPU: ApplyBlendShapes fills the caller's
 * arrays, which UploadDeformed can write to a separate buffer set.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "platform/render/graphics_device.h"

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;

struct Builder {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> idx;
    std::uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 t) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.push_back(t);
        return static_cast<std::uint32_t>(pos.size() - 1);
    }
    // Winds the triangle so that it faces along its vertices' normals.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // If the cross product opposes the summed normals, swapping b and c turns the triangle
        // round. The Quad primitive shows it: its first triangle gives (0, 0, 1) against normals
        // of (0, 0, -1), so it is flipped. Callers can therefore pass corners in either direction.
        glm::vec3 face = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
        glm::vec3 want = nrm[a] + nrm[b] + nrm[c];
        if (glm::dot(face, want) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    // Corners must follow the outline, since the split runs along the a-c diagonal.
    void QuadIdx(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A grid of rings around Y: profile gives (radius, y, normal) for ring r of `rings`.
    template <class Profile>
    void Lathe(int segments, int rings, Profile profile) {
        std::uint32_t base = static_cast<std::uint32_t>(pos.size());
        for (int r = 0; r <= rings; ++r) {
            auto [radius, y, ny, nr] = profile(r);
            // Runs to segments inclusive: the last vertex lands on the first one's position but
            // has u = 1 instead of 0, so the texture does not run backwards across the final
            // strip. With 24 segments a ring has 25 vertices.
            for (int s = 0; s <= segments; ++s) {
                float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
                glm::vec3 dir(std::cos(a), 0, std::sin(a));
                // nr and ny are the outward and vertical parts of the normal; they must not both
                // be zero, or there is no direction to normalise.
                glm::vec3 n = glm::normalize(dir * nr + glm::vec3(0, ny, 0));
                Add(dir * radius + glm::vec3(0, y, 0), n,
                    {static_cast<float>(s) / static_cast<float>(segments),
                     static_cast<float>(r) / static_cast<float>(rings)});
            }
        }
        // Counts from base, so vertices added before this call do not disturb the numbering. With
        // 24 segments, ring 2, step 3 is base + 53.
        auto at = [&](int r, int s) {
            return base + static_cast<std::uint32_t>(r * (segments + 1) + s);
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // Degenerate triangles at the poles are skipped by the area test.
                std::uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1),
                              d = at(r + 1, s);
                if (glm::length(glm::cross(pos[b] - pos[a], pos[c] - pos[a])) > 1e-9f) Tri(a, b, c);
                if (glm::length(glm::cross(pos[c] - pos[a], pos[d] - pos[a])) > 1e-9f) Tri(a, c, d);
            }
    }
    // The cap gets its own rim vertices with a vertical normal, so the edge to the side stays
    // sharp in shading. Tri winds the fan by that normal, which lets one loop make both upward and
    // downward caps.
    void Disc(float y, float radius, int segments, float ny) {
        std::uint32_t centre = Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
        std::uint32_t first = static_cast<std::uint32_t>(pos.size());
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Add({std::cos(a) * radius, y, std::sin(a) * radius}, {0, ny, 0},
                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int s = 0; s < segments; ++s)
            Tri(centre, first + static_cast<std::uint32_t>(s),
                first + static_cast<std::uint32_t>(s) + 1);
    }
};
}  // namespace

std::shared_ptr<Mesh> Mesh::Create(const std::string& name) {
    auto m = std::shared_ptr<Mesh>(new Mesh());
    m->SetName(name);
    return m;
}

std::shared_ptr<Mesh> Mesh::CreatePrimitive(PrimitiveType type) {
    Builder b;
    const int seg = 24;
    std::string name;
    switch (type) {
        case PrimitiveType::Cube: {
            name = "Cube";
            const glm::vec3 axes[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                       {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
            // Each face adds four vertices of its own, 24 in total, because a corner shared by
            // three faces would need three normals.
            for (auto n : axes) {
                // u must be perpendicular to n, or the cross product below would vanish, so the Y
                // faces use X. For n = (1, 0, 0), u is (0, 1, 0), v is (0, 0, 1) and the first
                // corner is (0.5, -0.5, -0.5).
                glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
                glm::vec3 v = glm::cross(n, u);
                glm::vec3 c = n * 0.5f;
                auto a = b.Add(c - u * 0.5f - v * 0.5f, n, {0, 0});
                auto bb = b.Add(c + u * 0.5f - v * 0.5f, n, {1, 0});
                auto cc = b.Add(c + u * 0.5f + v * 0.5f, n, {1, 1});
                auto d = b.Add(c - u * 0.5f + v * 0.5f, n, {0, 1});
                b.QuadIdx(a, bb, cc, d);
            }
            break;
        }
        case PrimitiveType::Sphere:
            name = "Sphere";
            // Rings are spaced by equal angles, not equal heights. Ring 8 has phi = pi / 2, which
            // gives radius 0.5 at y = 0 and a horizontal normal.
            b.Lathe(seg, 16, [](int r) {
                float phi = kPi * static_cast<float>(r) / 16.0f;  // 0 at the bottom pole
                float y = -std::cos(phi) * 0.5f, rad = std::sin(phi) * 0.5f;
                return std::tuple{rad, y, -std::cos(phi), std::sin(phi)};
            });
            break;
        case PrimitiveType::Capsule:
            name = "Capsule";
            // The hemispheres are centred at y = -0.5 and y = 0.5, so the ends reach -1 and 1.
            // Ring 9 repeats ring 8's radius at y = 0.5, which makes the straight side. Ring 10
            // lands exactly on ring 9, and Lathe's area test drops the empty band between them.
            b.Lathe(seg, 18, [](int r) {
                // rings 0..8: bottom hemisphere, 9: the straight side's top edge, 9..18 top.
                if (r <= 8) {
                    float phi = kPi * 0.5f * static_cast<float>(r) / 8.0f;
                    return std::tuple{std::sin(phi) * 0.5f, -0.5f - std::cos(phi) * 0.5f,
                                      -std::cos(phi), std::sin(phi)};
                }
                float phi = kPi * 0.5f + kPi * 0.5f * static_cast<float>(r - 10) / 8.0f;
                if (r == 9) phi = kPi * 0.5f;
                return std::tuple{std::sin(phi) * 0.5f, 0.5f - std::cos(phi) * 0.5f, -std::cos(phi),
                                  std::sin(phi)};
            });
            break;
        case PrimitiveType::Cylinder:
            name = "Cylinder";
            b.Lathe(seg, 1, [](int r) {
                return std::tuple{0.5f, r == 0 ? -1.0f : 1.0f, 0.0f, 1.0f};
            });
            b.Disc(1, 0.5f, seg, 1);
            b.Disc(-1, 0.5f, seg, -1);
            break;
        case PrimitiveType::Plane: {
            name = "Plane";
            const int n = 10;
            for (int z = 0; z <= n; ++z)
                for (int x = 0; x <= n; ++x)
                    b.Add({static_cast<float>(x) - 5.0f, 0, static_cast<float>(z) - 5.0f},
                          {0, 1, 0}, {static_cast<float>(x) / n, static_cast<float>(z) / n});
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x) {
                    // A row holds 11 vertices, so the next one along z is i + 11. The first cell
                    // uses 0, 1, 12 and 11.
                    auto i = static_cast<std::uint32_t>(z * (n + 1) + x);
                    b.QuadIdx(i, i + 1, i + n + 2, i + n + 1);
                }
            break;
        }
        case PrimitiveType::Quad: {
            name = "Quad";
            glm::vec3 n(0, 0, -1);
            auto a = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
            auto bb = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
            auto c = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
            auto d = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
            b.QuadIdx(a, bb, c, d);
            break;
        }
    }
    auto m = Create(name);
    m->SetVertices(std::move(b.pos));
    m->SetNormals(std::move(b.nrm));
    m->SetUV(std::move(b.uv));
    m->SetTriangles(std::move(b.idx));
    return m;
}

// After DestroyNow this frees nothing more, because FreeGpu clears the names.
Mesh::~Mesh() { FreeGpu(gpu_, generation_); }

void Mesh::DestroyNow() {
    FreeGpu(gpu_, generation_);
    MarkDead();
}

void Mesh::FreeGpu(Gpu& gpu, std::uint64_t generation) {
    auto* d = GraphicsDevice::Get();
    // GL names belong to the device generation that made them. With the device gone or replaced,
    // the same numbers could denote other objects, so they are forgotten without a delete call.
    if (d && generation == d->Generation()) {
        if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
        if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
        if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
    }
    gpu = Gpu{};
}

void Mesh::SetVertices(std::vector<glm::vec3> v) {
    vertices_ = std::move(v);
    RecalculateBounds();
    Touch();
}
void Mesh::SetNormals(std::vector<glm::vec3> n) {
    normals_ = std::move(n);
    Touch();
}
void Mesh::SetUV(std::vector<glm::vec2> uv) {
    uv_ = std::move(uv);
    Touch();
}
void Mesh::SetColors(std::vector<glm::vec4> c) {
    colors_ = std::move(c);
    Touch();
}
void Mesh::SetSubMeshCount(int n) {
    if (n < 1)
        throw std::invalid_argument("Mesh '" + Name() + "': sub-mesh count must be at least 1");
    // Shrinking discards the triangle lists at the end; growing adds empty ones.
    submeshes_.resize(static_cast<std::size_t>(n));
    Touch();
}

// The checks run before the assignment, so a rejected list leaves the sub-mesh as it was.
void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int submesh) {
    if (submesh < 0 || submesh >= SubMeshCount())
        throw std::out_of_range("Mesh '" + Name() + "': sub-mesh " + std::to_string(submesh) +
                                " does not exist");
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("Mesh '" + Name() + "': triangle index count " +
                                    std::to_string(indices.size()) + " is not a multiple of 3");
    for (auto i : indices)
        if (i >= vertices_.size())
            throw std::out_of_range("Mesh '" + Name() + "': triangle index " + std::to_string(i) +
                                    " is past the " + std::to_string(vertices_.size()) +
                                    " vertices");
    submeshes_[static_cast<std::size_t>(submesh)] = std::move(indices);
    Touch();
}

const std::vector<std::uint32_t>& Mesh::Triangles(int submesh) const {
    if (submesh < 0 || submesh >= SubMeshCount())
        throw std::out_of_range("Mesh '" + Name() + "': sub-mesh " + std::to_string(submesh) +
                                " does not exist");
    return submeshes_[static_cast<std::size_t>(submesh)];
}

// The cross product's length is twice the triangle's area, so adding it unnormalised gives large
// triangles more say in a shared vertex's normal. Vertices with equal positions but separate
// indices are not merged, so a cube keeps its hard edges.
void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> n(vertices_.size(), glm::vec3(0));
    for (auto& sm : submeshes_)
        for (std::size_t i = 0; i + 2 < sm.size(); i += 3) {
            glm::vec3 f = glm::cross(vertices_[sm[i + 1]] - vertices_[sm[i]],
                                     vertices_[sm[i + 2]] - vertices_[sm[i]]);
            n[sm[i]] += f;
            n[sm[i + 1]] += f;
            n[sm[i + 2]] += f;
        }
    // A vertex that no triangle uses, or whose contributions cancel out, has a zero sum with no
    // direction and gets up instead.
    for (auto& v : n) v = glm::length(v) > 0 ? glm::normalize(v) : glm::vec3(0, 1, 0);
    SetNormals(std::move(n));
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    glm::vec3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Centre and half size: corners (0, 0, 0) and (2, 4, 6) give (1, 2, 3) for both.
    bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// A new shape has no frames for the weight check to refuse, so a rejected frame never leaves an
// empty shape behind. Nothing is marked dirty, since WriteBuffers does not read shapes_.
void Mesh::AddBlendShapeFrame(const std::string& name, float weight, std::vector<glm::vec3> dv,
                              std::vector<glm::vec3> dn) {
    if (dv.size() != vertices_.size())
        throw std::invalid_argument("Mesh '" + Name() + "': blend shape '" + name + "' has " +
                                    std::to_string(dv.size()) + " offsets for " +
                                    std::to_string(vertices_.size()) + " vertices");
    if (!dn.empty() && dn.size() != vertices_.size())
        throw std::invalid_argument("Mesh '" + Name() + "': blend shape '" + name +
                                    "' normal offsets do not match the vertices");
    int idx = GetBlendShapeIndex(name);
    if (idx < 0) {
        shapes_.push_back({name, {}});
        idx = BlendShapeCount() - 1;
    }
    auto& frames = shapes_[static_cast<std::size_t>(idx)].frames;
    // ApplyBlendShapes divides by the difference between neighbouring weights, so equal weights
    // must not get in.
    if (!frames.empty() && weight <= frames.back().weight)
        throw std::invalid_argument("Mesh '" + Name() + "': blend shape '" + name +
                                    "' frame weights must increase");
    frames.push_back({weight, std::move(dv), std::move(dn)});
}

int Mesh::GetBlendShapeIndex(const std::string& name) const {
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& Mesh::GetBlendShapeName(int index) const {
    if (index < 0 || index >= BlendShapeCount())
        throw std::out_of_range("Mesh '" + Name() + "': blend shape index " +
                                std::to_string(index) + " out of range");
    return shapes_[static_cast<std::size_t>(index)].name;
}

int Mesh::GetBlendShapeFrameCount(int index) const {
    // Called for its range check alone.
    GetBlendShapeName(index);
    return static_cast<int>(shapes_[static_cast<std::size_t>(index)].frames.size());
}

float Mesh::GetBlendShapeFrameWeight(int shape, int frame) const {
    int n = GetBlendShapeFrameCount(shape);
    if (frame < 0 || frame >= n)
        throw std::out_of_range("Mesh '" + Name() + "': blend shape frame " +
                                std::to_string(frame) + " out of range");
    return shapes_[static_cast<std::size_t>(shape)].frames[static_cast<std::size_t>(frame)].weight;
}

void Mesh::ClearBlendShapes() { shapes_.clear(); }

// Starts from the mesh's own data and adds each shape's offsets, so shapes combine by summing.
// Weights match shapes by index: missing entries count as zero and extra ones are ignored.
void Mesh::ApplyBlendShapes(const std::vector<float>& weights, std::vector<glm::vec3>& positions,
                            std::vector<glm::vec3>& normals) const {
    positions = vertices_;
    normals = normals_;
    // Normals may be absent or differ in number; all then start as up, so the loops below have one
    // per vertex.
    if (normals.size() != positions.size()) normals.assign(positions.size(), glm::vec3(0, 1, 0));
    for (std::size_t s = 0; s < shapes_.size() && s < weights.size(); ++s) {
        float w = weights[s];
        const auto& frames = shapes_[s].frames;
        if (w == 0.0f || frames.empty()) continue;
        // Pick the two frames around w; below the first frame scale it from zero.
        auto add = [&](const Frame& f, float k) {
            for (std::size_t i = 0; i < positions.size(); ++i) {
                positions[i] += f.dv[i] * k;
                if (!f.dn.empty()) normals[i] += f.dn[i] * k;
            }
        };
        // With a first frame at 100, w = 25 adds a quarter of its offsets. A lone frame also takes
        // this branch for larger weights, so w = 150 adds 1.5 times. A first weight of 0 cannot be
        // a divisor, and that frame is added in full.
        if (w <= frames[0].weight || frames.size() == 1) {
            add(frames[0], frames[0].weight != 0.0f ? w / frames[0].weight : 1.0f);
            continue;
        }
        // Stops at the first frame at or above w, or at the last one. With frames at 50 and 100, w
        // = 75 gives t = 0.5, half of each. Past the last frame the line is extended: w = 120
        // gives t = 1.4, so the frames count -0.4 and 1.4.
        std::size_t hi = 1;
        while (hi + 1 < frames.size() && frames[hi].weight < w) ++hi;
        const Frame& a = frames[hi - 1];
        const Frame& b = frames[hi];
        float t = (w - a.weight) / (b.weight - a.weight);
        add(a, 1.0f - t);
        add(b, t);
    }
    for (auto& n : normals)
        if (glm::length(n) > 0) n = glm::normalize(n);
}

void Mesh::WriteBuffers(Gpu& gpu, const std::vector<glm::vec3>& pos,
                        const std::vector<glm::vec3>& nrm, bool indices) {
    // Twelve interleaved floats per vertex: position 3, normal 3, uv 2, colour 4. Attributes 0 to
    // 3 start at floats 0, 3, 6 and 8, so the insert, the stride and the offsets have to change
    // together.
    std::vector<float> data;
    data.reserve(pos.size() * 12);
    for (std::size_t i = 0; i < pos.size(); ++i) {
        // Short or empty arrays are padded with up, (0, 0) and white.
        glm::vec3 n = i < nrm.size() ? nrm[i] : glm::vec3(0, 1, 0);
        glm::vec2 t = i < uv_.size() ? uv_[i] : glm::vec2(0);
        glm::vec4 c = i < colors_.size() ? colors_[i] : glm::vec4(1);
        data.insert(data.end(),
                    {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
    }
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_DYNAMIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(8 * sizeof(float)));
    if (indices) {
        // Sub-meshes share one index buffer: lists of 6 and 3 indices become ranges (0, 6) and (6,
        // 3). The indices need no shift, because all sub-meshes use the same vertices.
        std::vector<std::uint32_t> all;
        gpu.ranges.clear();
        for (auto& sm : submeshes_) {
            gpu.ranges.emplace_back(static_cast<std::uint32_t>(all.size()),
                                    static_cast<std::uint32_t>(sm.size()));
            all.insert(all.end(), sm.begin(), sm.end());
        }
        // The vertex array records this binding, so it has to happen while gpu.vao is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(all.size() * sizeof(std::uint32_t)), all.data(),
                     GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
}

Mesh::Gpu& Mesh::Upload() {
    auto& device = GraphicsDevice::Require();
    // Names from another generation are dropped without deleting, and dirty_ forces a full rewrite
    // even though the data is the same.
    if (generation_ != device.Generation()) {
        gpu_ = Gpu{};
        generation_ = device.Generation();
        dirty_ = true;
    }
    if (dirty_) {
        WriteBuffers(gpu_, vertices_, normals_, true);
        dirty_ = false;
    }
    return gpu_;
}

// The caller keeps the buffer set and its generation, so several users can deform one mesh
// independently. Each call rewrites everything, with texture coordinates, colours and indices
// taken from this mesh.
void Mesh::UploadDeformed(Gpu& into, const std::vector<glm::vec3>& positions,
                          const std::vector<glm::vec3>& normals, std::uint64_t& generation) {
    auto& device = GraphicsDevice::Require();
    if (generation != device.Generation()) {
        into = Gpu{};
        generation = device.Generation();
    }
    WriteBuffers(into, positions, normals, true);
}

}  // namespace platform
