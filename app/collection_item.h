/*
 * Holds the changeable state of one collection entry, its id, preview sprite, weight and unlocked
 * flag, behind plain getters and setters. Implementing IWeighted lets code that knows only that
 * interface read the weight.
 */
#pragma once
// One skin of the collection at run time.

#include <memory>

#include "core/extensions.h"
#include "platform/ui/sprite.h"

namespace Vantor::Quillet::AppManagers {

class CollectionItem : public Nimbrel::Common::Extensions::IWeighted {
public:
    int Id() const { return _id; }
    void SetId(int id) { _id = id; }
    const std::shared_ptr<const platform::Sprite>& Preview() const { return _preview; }
    void SetPreview(std::shared_ptr<const platform::Sprite> preview) {
        // The pointer arrives by value and is moved in, which spares a second reference count
        // change.
        _preview = std::move(preview);
    }
    int Weight() const override { return _weight; }
    void SetWeight(int weight) { _weight = weight; }
    bool IsUnlocked() const { return _isUnlocked; }
    void SetIsUnlocked(bool unlocked) { _isUnlocked = unlocked; }

private:
    int _id = 0;
    std::shared_ptr<const platform::Sprite> _preview;
    int _weight = 0;
    bool _isUnlocked = false;
};

}  // namespace Vantor::Quillet::AppManagers
