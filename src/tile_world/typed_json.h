#pragma once

#include "engine/core/variant.h"

namespace game {

// A reversible JSON form of values that JSON cannot hold as they are: cell and real vectors, typed
// arrays and dictionaries whose keys are not texts become small tagged objects ({"$Vector2i": [3, 4]},
// {"$PackedInt32Array": [...]}, {"$Dictionary": [[key, value], ...]}), so a world written as JSON text
// keeps its building sites, ruin and fog records. Objects are not stored (null).
class TypedJson {
public:
    static engine::Variant encode(const engine::Variant& value);
    static engine::Variant decode(const engine::Variant& value);
};

} // namespace game
