#pragma once

#include <string>

#include "engine/store/memory_store_client.h"

namespace engine {

// The store kept on this machine, so every store feature works offline: statistics, achievements
// and leaderboards live in one file of the user folder, in the value serialiser's format. The file is
// read at init and rewritten on every commit and every changed score: written to a temporary file,
// synced, then renamed over the old one, so a crash never leaves a half-written store. A damaged file
// is kept aside (".corrupt") and the store starts empty. The player is the only user.
class LocalStoreClient : public MemoryStoreClient {
public:
    static constexpr std::string_view FILE_NAME = "store.save";
    static constexpr std::string_view TEMP_SUFFIX = ".tmp";
    static constexpr std::string_view CORRUPT_SUFFIX = ".corrupt";
    static constexpr int64_t FILE_VERSION = 1;

    // file_path "" means FILE_NAME in the user data folder (looked up at init).
    explicit LocalStoreClient(std::string file_path = "");

    std::string_view backend_name() const override { return "local"; }
    StoreInitResult init(int64_t app_id) override;

    const std::string& file_path() const { return file_path_; }
    // The state as it is written to the file.
    Dictionary to_dictionary() const;
    // Replaces the state by a file's dictionary; entries of a wrong type are skipped with a warning.
    void from_dictionary(const Dictionary& data);

protected:
    bool persist() override;

private:
    void load_file();

    std::string file_path_;
    bool loaded_ = false;
};

} // namespace engine
