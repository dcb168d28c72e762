/*
 * Copies the authored switch into a static when the component wakes, so that AppCore::StartUp can
 * read it without an instance.
 */
#include "game/app_parameters.h"

#include "platform/content/fields.h"

using Vantor::Quillet::AppCore::AppParameters;

PLATFORM_FIELDS(AppParameters, f) { f.Field("_loadLevelInMenu", &AppParameters::_loadLevelInMenu); }

namespace Vantor::Quillet::AppCore {

bool AppParameters::LoadLevelInMenu = false;

void AppParameters::OnWake() { LoadLevelInMenu = _loadLevelInMenu; }

}  // namespace Vantor::Quillet::AppCore
