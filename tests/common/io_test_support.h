/*
 * Points an environment variable at a new folder on construction, then restores the variable and
 * deletes the folder on destruction. The variable belongs to the whole process, so overlapping
 * instances must end in reverse order.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// A fresh temporary folder that serves as the user data folder (ROWGUARD_USER_DIR) while it lives.
class TempUserDir {
public:
    TempUserDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rowguard-test-XXXXXX").string();
        // mkdtemp replaces the six X characters inside pattern itself, so pattern then holds the
        // real folder name.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
        if (const char* old = getenv("ROWGUARD_USER_DIR")) {
            // Copied before setenv below, which may invalidate the pointer getenv returned.
            previous_ = std::string(old);
        }
        setenv("ROWGUARD_USER_DIR", path_.c_str(), 1);
    }
    ~TempUserDir() {
        if (previous_) {
            setenv("ROWGUARD_USER_DIR", previous_->c_str(), 1);
        } else {
            unsetenv("ROWGUARD_USER_DIR");
        }
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time.
    TempUserDir(const TempUserDir&) = delete;
    TempUserDir& operator=(const TempUserDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file below the folder (parents created).
    void write(const std::string& name, const std::string& text) const {
        const std::filesystem::path p = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes when this statement ends, so a following read() sees the
        // text.
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
    // Empty when the variable was unset, which differs from set to an empty string.
    std::optional<std::string> previous_;
};
