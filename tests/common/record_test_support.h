#pragma once

#include <memory>

#include "resources/record_loader.h"

namespace game {

// The record loader the tests of one test program share, as the game shares its one loader: each
// record is read once per program, not once per fixture, so the suite stays as quick as it was. A
// test that switches data folders clears its cache (clear_cache) when it switches.
inline const std::shared_ptr<RecordLoader>& shared_test_records() {
    static const std::shared_ptr<RecordLoader> loader = std::make_shared<RecordLoader>();
    return loader;
}

} // namespace game
