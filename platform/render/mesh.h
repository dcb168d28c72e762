#pragma once
// Mesh data: positions, normals, texture coordinates, colours, triangle lists per sub-mesh, and
// blend shapes (named frames of position and normal offsets). Procedural primitives included.
// Triangles wind clockwise seen from their front, as the left-handed frame expects.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/object.h"
#include "platform/render/gl.h"
#include "platform/types/bounds.h"

namespace platform {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class Mesh : public Object {
    PLATFORM_TYPE(Mesh, Object, "Platform.Mesh")
public:
    static std::shared_ptr<Mesh> Create(const std::string& name = "Mesh");
    // Unit-sized primitives centred on the origin: a cube of side 1, a sphere of diameter 1, a
    // capsule and a cylinder 2 high and 1 wide, a plane of 10 x 10 facing up, a quad of 1 x 1
    // facing -Z (towards a camera looking along +Z).
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    ~Mesh() override;

    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    void SetVertices(std::vector<glm::vec3> v);
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    void SetNormals(std::vector<glm::vec3> n);
    const std::vector<glm::vec2>& UV() const { return uv_; }
    void SetUV(std::vector<glm::vec2> uv);
    const std::vector<glm::vec4>& Colors() const { return colors_; }
    void SetColors(std::vector<glm::vec4> c);

    int SubMeshCount() const { return static_cast<int>(submeshes_.size()); }
    void SetSubMeshCount(int n);
    // Throws std::out_of_range naming the mesh when an index points past the vertices.
    void SetTriangles(std::vector<std::uint32_t> indices, int submesh = 0);
    const std::vector<std::uint32_t>& Triangles(int submesh = 0) const;

    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return bounds_; }

    // --- blend shapes
    int BlendShapeCount() const { return static_cast<int>(shapes_.size()); }
    // Adds a frame to the shape of that name (creating it). Offsets have one entry per vertex;
    // normal offsets may be empty. Frames of one shape must come in increasing weight.
    void AddBlendShapeFrame(const std::string& name, float weight,
                            std::vector<glm::vec3> deltaVertices,
                            std::vector<glm::vec3> deltaNormals = {});
    // -1 when no shape has that name.
    int GetBlendShapeIndex(const std::string& name) const;
    const std::string& GetBlendShapeName(int index) const;
    int GetBlendShapeFrameCount(int index) const;
    float GetBlendShapeFrameWeight(int shape, int frame) const;
    void ClearBlendShapes();
    // Positions and normals with the shapes applied at the given weights (0..100 per shape;
    // between frames offsets interpolate, below the first frame they scale from zero).
    void ApplyBlendShapes(const std::vector<float>& weights, std::vector<glm::vec3>& positions,
                          std::vector<glm::vec3>& normals) const;

    // --- GPU side (the renderer's)
    struct Gpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>>
            ranges;  // first index, count per sub-mesh
    };
    // Uploads when the data changed. With `positions`/`normals` given, those replace the mesh's
    // own (blend-shaped copies) in a separate per-caller buffer `into`.
    Gpu& Upload();
    void UploadDeformed(Gpu& into, const std::vector<glm::vec3>& positions,
                        const std::vector<glm::vec3>& normals, std::uint64_t& generation);
    static void FreeGpu(Gpu& gpu, std::uint64_t generation);

protected:
    void DestroyNow() override;

private:
    Mesh() = default;
    struct Frame {
        float weight;
        std::vector<glm::vec3> dv, dn;
    };
    struct Shape {
        std::string name;
        std::vector<Frame> frames;
    };
    void Touch() { dirty_ = true; }
    void WriteBuffers(Gpu& gpu, const std::vector<glm::vec3>& pos,
                      const std::vector<glm::vec3>& nrm, bool indices);

    std::vector<glm::vec3> vertices_, normals_;
    std::vector<glm::vec2> uv_;
    std::vector<glm::vec4> colors_;
    std::vector<std::vector<std::uint32_t>> submeshes_{1};
    std::vector<Shape> shapes_;
    Bounds bounds_;
    Gpu gpu_;
    std::uint64_t generation_ = 0;
    bool dirty_ = true;
};

}  // namespace platform
