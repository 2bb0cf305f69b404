#include "engine/io/path.h"

#include "build_config.h"

#include <filesystem>
#include <system_error>

#include "engine/core/string_utils.h"
#include "engine/os/os.h"

namespace engine::path {

namespace {

#ifndef ROWGUARD_DATA_DIR
// Used when build_config.h gives no folder. It is relative, so it depends on the working folder.
#define ROWGUARD_DATA_DIR "data"
#endif
#ifndef ROWGUARD_GENERATED_DIR
#define ROWGUARD_GENERATED_DIR "generated"
#endif

// Length of the root part: "user://" / "res://" / "/" / "" (relative).
size_t root_length(std::string_view p) {
    if (begins_with(p, USER_PREFIX)) {
        return USER_PREFIX.size();
    }
    if (begins_with(p, RES_PREFIX)) {
        return RES_PREFIX.size();
    }
    return (!p.empty() && p[0] == '/') ? 1 : 0;
}

std::string strip_trailing(std::string p) {
    // A lone "/" is kept, so the root folder does not turn into an empty path.
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    return p;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// An empty result means the path could not be resolved; is_path_under then answers false.
std::string canonical(std::string_view p) {
    std::error_code ec;
    std::filesystem::path result = std::filesystem::weakly_canonical(std::filesystem::path(globalize(p)), ec);
    if (ec) {
        return {};
    }
    return strip_trailing(result.lexically_normal().string());
}

} // namespace

std::string join(std::string_view a, std::string_view b) {
    std::string out;
    join_into(out, a, b);
    return out;
}

void join_into(std::string& out, std::string_view a, std::string_view b) {
    if (b.empty()) {
        out.assign(a);
        return;
    }
    // An absolute b wins, so "a" and "/b" give "/b", not "a/b".
    if (a.empty() || is_absolute(b)) {
        out.assign(b);
        return;
    }
    out.assign(a);
    const bool a_sep = out.back() == '/';
    const bool b_sep = b.front() == '/';
    if (a_sep && b_sep) {
        b.remove_prefix(1);
    } else if (!a_sep && !b_sep) {
        out += '/';
    }
    out += b;
}

bool is_absolute(std::string_view p) {
    return root_length(p) > 0;
}

bool is_virtual(std::string_view p) {
    return begins_with(p, USER_PREFIX) || begins_with(p, RES_PREFIX);
}

std::string get_file(std::string_view p) {
    p.remove_prefix(root_length(p));
    const size_t slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string get_extension(std::string_view p) {
    const std::string file = get_file(p);
    const size_t dot = file.rfind('.');
    // The last dot counts: "a.tar.gz" gives "gz", and get_basename gives "a.tar".
    if (dot == std::string::npos || dot == 0) {
        return {};
    }
    return file.substr(dot + 1);
}

std::string get_basename(std::string_view p) {
    std::string file = get_file(p);
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos && dot != 0) {
        file.resize(dot);
    }
    return file;
}

std::string get_base_dir(std::string_view p) {
    const size_t root = root_length(p);
    const size_t slash = p.rfind('/');
    if (slash == std::string_view::npos || slash < root) {
        return std::string(p.substr(0, root));
    }
    size_t end = slash;
    // Doubled separators go too: "a//b" gives "a".
    while (end > root && p[end - 1] == '/') {
        --end;
    }
    return std::string(p.substr(0, std::max(end, root)));
}

std::string simplify(std::string_view p) {
    const size_t root = root_length(p);
    const bool rooted = root > 0;
    std::vector<std::string_view> parts;
    for (size_t i = root; i <= p.size();) {
        size_t next = p.find('/', i);
        if (next == std::string_view::npos) {
            next = p.size();
        }
        const std::string_view part = p.substr(i, next - i);
        i = next + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out(p.substr(0, root));
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += '/';
        }
        out += parts[i];
    }
    if (out.empty()) {
        return rooted ? std::string(p.substr(0, root)) : std::string(".");
    }
    return out;
}

bool is_path_under(std::string_view root, std::string_view p) {
    if (root.empty() || p.empty()) {
        return false;
    }
    const std::string r = canonical(root);
    const std::string c = canonical(p);
    if (r.empty() || c.empty()) {
        return false;
    }
    if (c == r) {
        return true;
    }
    // The shared prefix must end at a separator, otherwise "/data2" would count as inside "/data".
    // The root "/" already ends with one.
    return c.size() > r.size() && begins_with(c, r) && (r.back() == '/' || c[r.size()] == '/');
}

std::string user_dir() {
    return OS::get_user_data_dir();
}

std::string data_dir() {
    std::string env = OS::get_environment(DATA_DIR_ENV);
    return strip_trailing(env.empty() ? std::string(ROWGUARD_DATA_DIR) : std::move(env));
}

std::string generated_dir() {
    return strip_trailing(ROWGUARD_GENERATED_DIR);
}

std::vector<std::string> candidates(std::string_view p) {
    if (begins_with(p, USER_PREFIX)) {
        const std::string rest = simplify(p).substr(USER_PREFIX.size());
        const std::string dir = user_dir();
        if (dir.empty()) {
            return {std::string()}; // no user folder: nothing may land in the working folder instead
        }
        return {join(dir, rest)};
    }
    if (begins_with(p, RES_PREFIX)) {
        const std::string rest = simplify(p).substr(RES_PREFIX.size());
        // The order matters: globalize takes the first as the data folder's path and the second as
        // the fallback.
        return {join(data_dir(), rest), join(generated_dir(), rest)};
    }
    return {std::string(p)};
}

std::string globalize(std::string_view p) {
    std::vector<std::string> where = candidates(p);
    if (where.size() > 1 && !exists(where[0]) && exists(where[1])) {
        return where[1];
    }
    return where[0];
}

} // namespace engine::path
