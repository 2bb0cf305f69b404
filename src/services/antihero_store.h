#pragma once

#include <string>
#include <string_view>

#include "engine/core/dictionary.h"
#include "engine/core/variant.h"
#include "engine/core/weak_ref.h"

namespace game {

class FileManager;

// The debug room's developer store: one antihero team record ({"heroes": the party at the time of
// saving, "antiheroes": the hero dictionaries of the heroes then on the field}) in a file of its own
// in the user data folder. It is written through the save service like the profile, on the save
// thread after the batch's profile and in one step (a temporary file renamed over the old one), so it
// never takes the profile's place or races its write. A file that cannot be read is kept aside under
// its name with ".damaged" and counts as no record.
class AntiheroStore {
public:
    static constexpr std::string_view FILE = "antihero_team.save";
    static constexpr std::string_view DAMAGED_SUFFIX = ".damaged";
    static constexpr uint64_t READ_LIMIT = uint64_t{8} << 20;

    // The save service is not owned; without it nothing is written or read (with an error).
    explicit AntiheroStore(FileManager* files);

    std::string path() const;
    // Hands the record to the save service; a failed write is reported as an error when it happens.
    void save(const engine::Dictionary& record);
    // The stored record after every pending write is on disk: empty when there is none or it cannot
    // be used.
    engine::Dictionary load();

    // Why a value is not a usable record, in words; empty when it is one. Each antihero needs a class
    // name and a level inside the hero dictionary's ranges; "spawn_index" and "row", when given, are
    // whole numbers inside theirs.
    static std::string record_fault(const engine::Variant& value);

private:
    engine::WeakRef<FileManager> files_;
};

} // namespace game
