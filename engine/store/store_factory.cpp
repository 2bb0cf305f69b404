/*
 * Turns a backend name into a new client owned by the caller; matching is exact and
 * case-sensitive.
 */
#include "engine/store/store_factory.h"

#include "engine/store/absent_store_client.h"
#include "engine/store/fake_store_client.h"
#include "engine/store/local_store_client.h"

namespace engine {

std::unique_ptr<StoreClient> StoreFactory::create(std::string_view backend, std::string* error) {
    if (backend == ABSENT) return std::make_unique<AbsentStoreClient>();
    if (backend == LOCAL) return std::make_unique<LocalStoreClient>();
    if (backend == FAKE) return std::make_unique<FakeStoreClient>();
    if (error) *error = "Unknown store backend \"" + std::string(backend) + "\" (use absent or local).";
    return nullptr;
}

// Repeats the names create accepts, so a backend added there must be added here too, or the two
// disagree.
bool StoreFactory::is_known(std::string_view backend) {
    return backend == ABSENT || backend == LOCAL || backend == FAKE;
}

} // namespace engine
