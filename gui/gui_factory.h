#pragma once
// Takes GUI objects from the template pool "GuiPool" by their class's short name.

#include "platform/object/object.h"
#include "platform/types/type_info.h"

namespace platform {
class SceneObject;
class TemplatePool;
}  // namespace platform

namespace Vantor::Gui {

class GuiFactory {
public:
    GuiFactory();
    virtual ~GuiFactory() = default;

    template <class T>
    platform::SceneObject& CreateGuiObject() {
        return CreateGuiObject(T::StaticType());
    }
    // A missing pool or template is logged and std::runtime_error.
    virtual platform::SceneObject& CreateGuiObject(const platform::TypeInfo& type);
    virtual platform::SceneObject& CreateModalObject();

private:
    platform::Ref<platform::TemplatePool> pool_;
};

}  // namespace Vantor::Gui
