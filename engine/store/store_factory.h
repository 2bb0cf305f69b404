#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/store/store_client.h"

namespace engine {

// The backends a store client can be made of, by the name the command line's --store takes.
class StoreFactory {
public:
    static constexpr std::string_view ABSENT = "absent";
    static constexpr std::string_view LOCAL = "local";
    static constexpr std::string_view FAKE = "fake";

    // A new client of that backend; null (and the reason in error) for an unknown name.
    static std::unique_ptr<StoreClient> create(std::string_view backend, std::string* error = nullptr);
    static bool is_known(std::string_view backend);
};

} // namespace engine
