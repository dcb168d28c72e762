/*
 * Names the platform's types to the type registry one by one, then installs the hooks that go with
 * them. All of it runs inside the initializer of one function-local static, so the first call does
 * the work and later calls return at once. The list is written by hand: a new type is not
 * registered by this function until a line for it is added here.
 */
#include "platform/register/register_types.h"

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/audio/audio_source.h"
#include "platform/content/curve_asset.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/pool/template_pool.h"
#include "platform/render/camera.h"
#include "platform/render/camera_anchor.h"
#include "platform/render/render_content.h"
#include "platform/render/renderer.h"
#include "platform/types/type_info.h"
#include "platform/ui/canvas.h"
#include "platform/ui/paged_scroll_view.h"

namespace platform {

void RegisterPlatformTypes() {
    // The language runs this initializer once, even when several threads arrive together; the
    // others wait until it finishes. If a registration throws, the static stays uninitialized and
    // the next call starts again from the first line. Nothing called from inside the lambda may
    // call RegisterPlatformTypes again, since re-entering the initializer of a static is
    // undefined.
    static const bool registered = [] {
        RegisterFields<AnimationCurveBinding>();
        RegisterFields<AnimationClip>();
        RegisterFields<Animation>();
        RegisterFields<Animator>();
        RegisterFields<AnimatorControllerParameter>();
        RegisterFields<AnimatorCondition>();
        RegisterFields<AnimatorStateTransition>();
        RegisterFields<AnimatorClip>();
        RegisterFields<AnimatorState>();
        RegisterFields<AnimatorController>();
        RegisterFields<ParticleBurst>();
        RegisterFields<ParticleSystem>();
        RegisterType<AudioClip>();
        RegisterFields<AudioSource>();
        RegisterFields<CurveAsset>();
        RegisterType<Asset>();
        RegisterFields<Behaviour>();
        RegisterFields<Transform>();
        RegisterFields<NavMeshAgent>();
        RegisterFields<NavMeshBuildSettings>();
        RegisterFields<NavMeshSurface>();
        RegisterFields<NavMeshSource>();
        RegisterFields<OffMeshLink>();
        RegisterType<Component>();
        RegisterType<SceneObject>();
        RegisterFields<CharacterController>();
        RegisterFields<Collider>();
        RegisterFields<BoxCollider>();
        RegisterFields<SphereCollider>();
        RegisterFields<CapsuleCollider>();
        RegisterFields<Rigidbody>();
        RegisterFields<TemplatePool>();
        // The field list of CameraAnchor is the PLATFORM_FIELDS block in its own source. It
        // exposes alignRotation and leaves out camera_, which is found again at run time.
        RegisterFields<CameraAnchor>();
        RegisterFields<MaterialAsset>();
        RegisterFields<EnvironmentSettings>();
        RegisterFields<Camera>();
        RegisterFields<Light>();
        RegisterFields<MeshFilter>();
        RegisterFields<Renderer>();
        RegisterFields<SkinnedMeshRenderer>();
        RegisterFields<ParticleSystemRenderer>();
        RegisterType<MeshRenderer>();
        // The nested struct gets a registration of its own, next to the collection that declares
        // it.
        RegisterFields<ShaderVariantCollection::AuthoredVariant>();
        RegisterFields<ShaderVariantCollection>();
        RegisterFields<Canvas>();
        RegisterFields<CanvasScaler>();
        RegisterFields<CanvasGroup>();
        RegisterType<GraphicRaycaster>();
        RegisterType<EventTrigger>();
        RegisterFields<Image>();
        RegisterFields<Text>();
        RegisterType<TextSubMesh>();
        RegisterFields<LayoutElement>();
        RegisterType<HorizontalLayoutGroup>();
        RegisterType<VerticalLayoutGroup>();
        RegisterFields<GridLayoutGroup>();
        RegisterFields<ContentSizeFitter>();
        RegisterFields<PagedScrollView>();
        RegisterFields<RectTransform>();
        RegisterFields<Selectable>();
        RegisterFields<Button>();
        RegisterFields<Toggle>();
        RegisterFields<Scrollbar>();
        RegisterFields<RectOffset>();
        RegisterFields<PersistentCall>();
        RegisterFields<ColorBlock>();
        RegisterFields<Graphic>();
        RegisterFields<LayoutGroup>();
        RegisterFields<HorizontalOrVerticalLayoutGroup>();
        // These three calls install behaviour instead of naming a type. They share the guard
        // above, so repeated calls of RegisterPlatformTypes do not install them twice.
        AudioClip::RegisterLoader();
        CanvasUpdateRegistry::WatchRectChanges();
        InstallFieldCopier();
        // The value carries no result; it only gives the static something to be initialized with.
        return true;
    }();
    (void)registered;
}

}  // namespace platform
