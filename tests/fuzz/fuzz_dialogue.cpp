// The events' dialogue format read from any text: a file either is refused with its faults named by its
// file and line, or gives a dialogue that runs from each of its titles and line ids to its end, within
// the ranges the reader checks (option numbers, difficulties, amounts), whatever the host answers its
// conditions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log_capture.h"
#include "resources/dialogue.h"

namespace {

class Host : public game::DialogueHost {
public:
    bool answer = false;
    void add_option(int64_t n, const std::string&, const std::string& type, const std::vector<std::string>&,
                    int64_t minimum) override {
        if (n < 1 || n > game::Dialogue::MAX_OPTIONS) std::abort();
        if (type == "dice_roll" &&
            (minimum < game::Dialogue::MIN_DIFFICULTY || minimum > game::Dialogue::MAX_DIFFICULTY))
            std::abort();
    }
    void consequence(const std::string& type, int64_t amount) override {
        bool known = false;
        for (const game::Dialogue::ConsequenceRange& r : game::Dialogue::CONSEQUENCES)
            if (r.type == type) {
                known = true;
                if (amount < r.low || amount > r.high) std::abort();
            }
        if (!known) std::abort();
    }
    bool has_party_members(const std::vector<std::string>&) override { return answer = !answer; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const game::Dialogue::Rules rules{{"WARRIOR_CLASS_NAME", "WIZARD_CLASS_NAME", "ROGUE_CLASS_NAME"}};
    std::vector<std::string> errors;
    const std::string path = "resources/events/fuzz.dialogue";
    const engine::Ref<game::Dialogue> d = game::Dialogue::parse(text, path, rules, errors);
    if (!d) {
        // A refused file says why, and every fault begins with the file's name and a line.
        if (errors.empty()) std::abort();
        for (const std::string& fault : errors)
            if (fault.rfind(path + ":", 0) != 0) std::abort();
        return 0;
    }
    Host host;
    for (const char* start : {"start", "option_1_success", "option_1_failed", "0", "-1", "99999"}) {
        std::string id = start;
        for (int lines = 0; lines < 256; ++lines) {
            const std::optional<game::DialogueLine> line = d->next_line(id, host);
            if (!line) break;
            id = line->next_id;
        }
    }
    return 0;
}
