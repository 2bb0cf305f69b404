#pragma once

// Where a benchmark's heap allocations come from. With ROWGUARD_BENCH_ALLOC_SITES=N in the
// environment, a benchmark that counts allocations (allocation_counter.h) records, between
// AllocationSites::start() and stop(), each allocation's call stack, and report() prints the N stacks
// that allocated most, their frames named by addr2line (inlined frames included).

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

// The call stacks of the allocations made while recording, counted per distinct stack.
class AllocationSites {
public:
    static constexpr int DEPTH = 24;
    static constexpr int SKIP = 2; // record() and operator new
    static constexpr size_t SLOTS = 1 << 14;

    // How many stacks report() prints; 0 (the default) when the environment does not ask for any.
    static int wanted() {
        const char* v = std::getenv("ROWGUARD_BENCH_ALLOC_SITES");
        return v ? std::max(0, std::atoi(v)) : 0;
    }
    static void start() {
        void* warm[2];
        backtrace(warm, 2); // the first call loads the unwinder, which allocates
        table();
        recording().store(true);
    }
    static void stop() { recording().store(false); }

    __attribute__((noinline)) static void record() {
        thread_local bool inside = false;
        if (!recording().load(std::memory_order_relaxed) || inside) return;
        inside = true;
        void* frames[DEPTH + SKIP];
        const int n = backtrace(frames, DEPTH + SKIP);
        Site key{};
        key.depth = std::max(0, n - SKIP);
        std::memcpy(key.frames.data(), frames + SKIP, sizeof(void*) * static_cast<size_t>(key.depth));
        uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < key.depth; ++i)
            h = (h ^ reinterpret_cast<uintptr_t>(key.frames[i])) * 1099511628211ull;
        for (size_t probe = 0; probe < SLOTS; ++probe) {
            Site& s = table()[(h + probe) & (SLOTS - 1)];
            if (s.count == 0) {
                s = key;
                s.count = 1;
                break;
            }
            if (s.depth == key.depth && s.frames == key.frames) {
                ++s.count;
                break;
            }
        }
        inside = false;
    }

    // Prints to stderr the call sites that allocated most (a call site: the innermost frame of the
    // game or the engine, library frames left out), then the `top` stacks that allocated most, each
    // with up to `frames` of its game and engine frames. Counts are per frame of `per` frames.
    static void report(int top, int frames, int64_t per) {
        stop();
        std::vector<const Site*> sites;
        std::vector<void*> addresses;
        for (const Site& s : table()) {
            if (s.count == 0) continue;
            sites.push_back(&s);
            addresses.insert(addresses.end(), s.frames.begin(), s.frames.begin() + s.depth);
        }
        std::sort(sites.begin(), sites.end(),
                  [](const Site* a, const Site* b) { return a->count > b->count; });
        const Names names = symbolize(addresses);
        const double frames_measured = static_cast<double>(std::max<int64_t>(per, 1));
        auto own = [&](const Site& s) {
            std::vector<std::string> out;
            for (int f = 0; f < s.depth; ++f) {
                auto it = names.find(s.frames[static_cast<size_t>(f)]);
                if (it == names.end()) continue;
                for (const std::string& n : it->second)
                    if (n.rfind("std::", 0) != 0 && n.rfind("void std::", 0) != 0 &&
                        n.rfind("bool std::", 0) != 0 && n.rfind("__gnu_cxx", 0) != 0 &&
                        (n.find("engine::") != std::string::npos || n.find("game::") != std::string::npos))
                        out.push_back(n);
            }
            return out;
        };
        int64_t total = 0;
        std::vector<std::pair<std::string, int64_t>> by_site;
        for (const Site* s : sites) {
            total += s->count;
            const std::vector<std::string> f = own(*s);
            const std::string key = f.empty() ? std::string("?") : f.front();
            auto it =
                std::find_if(by_site.begin(), by_site.end(), [&](const auto& e) { return e.first == key; });
            if (it == by_site.end())
                by_site.emplace_back(key, s->count);
            else
                it->second += s->count;
        }
        std::sort(by_site.begin(), by_site.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
        std::fprintf(stderr, "allocations: %.2f per frame, %zu distinct stacks\ncall sites:\n",
                     static_cast<double>(total) / frames_measured, sites.size());
        for (int i = 0; i < top && i < static_cast<int>(by_site.size()); ++i)
            std::fprintf(stderr, "  %7.2f  %s\n",
                         static_cast<double>(by_site[static_cast<size_t>(i)].second) / frames_measured,
                         by_site[static_cast<size_t>(i)].first.c_str());
        std::fprintf(stderr, "stacks:\n");
        for (int i = 0; i < top && i < static_cast<int>(sites.size()); ++i) {
            const Site& s = *sites[static_cast<size_t>(i)];
            std::fprintf(stderr, "#%d  %.2f per frame (%lld in all)\n", i + 1,
                         static_cast<double>(s.count) / frames_measured, static_cast<long long>(s.count));
            const std::vector<std::string> f = own(s);
            for (int k = 0; k < frames && k < static_cast<int>(f.size()); ++k)
                std::fprintf(stderr, "    %s\n", f[static_cast<size_t>(k)].c_str());
        }
        for (Site& s : table())
            s = Site{};
    }

private:
    struct Site {
        std::array<void*, DEPTH> frames{};
        int depth = 0;
        int64_t count = 0;
    };
    static std::atomic<bool>& recording() {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::array<Site, SLOTS>& table() {
        static std::array<Site, SLOTS>* t = new std::array<Site, SLOTS>();
        return *t;
    }
    using Names = std::map<void*, std::vector<std::string>>;
    // The frames (innermost first, inlined ones included) of each return address, "function
    // (file:line)", named by one addr2line run per module.
    static Names symbolize(std::vector<void*> addresses) {
        std::sort(addresses.begin(), addresses.end());
        addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
        std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> by_module;
        for (void* a : addresses) {
            Dl_info info{};
            if (dladdr(a, &info) == 0 || info.dli_fname == nullptr) continue;
            by_module[info.dli_fname].emplace_back(a, reinterpret_cast<uintptr_t>(a) -
                                                          reinterpret_cast<uintptr_t>(info.dli_fbase) - 1);
        }
        Names names;
        for (const auto& [module, list] : by_module) {
            char input[] = "/tmp/rowguard-alloc-sites-XXXXXX";
            const int fd = mkstemp(input);
            if (fd < 0) continue;
            std::string text;
            for (const auto& entry : list) {
                char line[64];
                std::snprintf(line, sizeof line, "0x%llx\n0x0\n",
                              static_cast<unsigned long long>(entry.second));
                text += line;
            }
            if (write(fd, text.data(), text.size()) < 0) text.clear();
            close(fd);
            const std::string command =
                "addr2line -C -f -p -i -e '" + module + "' < " + input + " 2>/dev/null";
            size_t index = 0;
            if (FILE* p = popen(command.c_str(), "r")) {
                char line[4096];
                while (index < list.size() && std::fgets(line, sizeof line, p) != nullptr) {
                    std::string l(line);
                    while (!l.empty() && (l.back() == '\n' || l.back() == ' '))
                        l.pop_back();
                    if (l.rfind("?? ", 0) == 0 || l == "??") { // the separator after each address
                        ++index;
                        continue;
                    }
                    if (l.rfind(" (inlined by) ", 0) == 0) l.erase(0, 14);
                    names[list[index].first].push_back(tidy(l));
                }
                pclose(p);
            }
            unlink(input);
        }
        return names;
    }
    // "f(args) at /path/file.cpp:12 (discriminator 3)" -> "f (file.cpp:12)", with the arguments left out.
    static std::string tidy(std::string l) {
        const size_t at = l.rfind(" at ");
        std::string where = at == std::string::npos ? std::string() : l.substr(at + 4);
        if (at != std::string::npos) l.erase(at);
        const size_t cut = where.find(" (discriminator");
        if (cut != std::string::npos) where.erase(cut);
        const size_t slash = where.rfind('/');
        if (slash != std::string::npos) where.erase(0, slash + 1);
        // Leave out the outermost argument list.
        if (!l.empty() && l.back() == ')') {
            int depth = 0;
            for (size_t i = l.size(); i-- > 0;) {
                if (l[i] == ')') ++depth;
                if (l[i] == '(' && --depth == 0) {
                    l.erase(i);
                    break;
                }
            }
        }
        return l + " (" + where + ")";
    }
};
} // namespace bench_support
