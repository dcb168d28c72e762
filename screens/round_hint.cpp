/*
 * Decides from the stored level whether the authored hint object is visible, afresh on each
 * enabling.
 */
#include "screens/round_hint.h"

#include "app/m_data.h"
#include "core/managers.h"
#include "platform/content/fields.h"
#include "platform/object/scene_object.h"

PLATFORM_FIELDS(Vantor::Quillet::Gui::RoundHint, f) {
    f.Field("hint", &Vantor::Quillet::Gui::RoundHint::hint);
}

namespace Vantor::Quillet::Gui {

void RoundHint::OnEnabled() {
    platform::SceneObject* h = hint.Get();
    if (!h) return;
    auto* data = Nimbrel::Common::ManagersCore::Managers::Resolve<AppManagers::MData>();
    // Level 0 shows the hint and level 1 hides it; without player data it shows.
    h->SetActive(!data || data->Level.Value() <= 0);
}

}  // namespace Vantor::Quillet::Gui
