/*
 * Turns a parsed class line into a ClassLook: colours first, then body and build, style, figure
 * size, part grids and last the character-to-colour table, which is built from the colours.
 * resolve stops at the first bad value with a message naming the class and its line, and leaves
 * out partly filled. The result keeps pointers to the source, the palette and the grids found in
 * the library, so those must outlive it.
 */
#include "class_look.h"

#include <array>
#include <cstdlib>

namespace art {

namespace {

// CreaturePainter::paint picks its drawing routine by these same strings, so a creature name added
// here needs a branch there or it is drawn as a demon. The array size must equal the number of
// names, since a spare slot would be a null pointer in the comparison below.
constexpr std::array<const char*, 27> BODIES = {
    "humanoid", "quad",  "spider",    "scorpion", "beetle", "ant",     "bat",   "bird",  "harpy",
    "slime",    "worm",  "worm_mass", "mushroom", "bush",   "treant",  "ghost", "wisp",  "pixie",
    "wraith",   "snake", "lizard",    "drake",    "flame",  "crystal", "storm", "golem", "chest"};

bool known_body(const std::string& body) {
    if (body == "demon") {
        return true;
    }
    for (const char* b : BODIES) {
        if (body == b) {
            return true;
        }
    }
    return false;
}

// Digits are roles that follow the class's own colours, so one grid can serve many classes; with
// c3 = 9 both '3' and '*' give 9. Other characters are palette keys, and an unknown key comes out
// as 0, transparent.
uint8_t role_color(const ClassLook& look, char c) {
    switch (c) {
        case '.':
            return 0;
        case '1':
            return look.c1;
        case '2':
            return look.c2;
        case '3':
        case '*':
            return look.c3;
        case '4':
            return look.skin;
        case '5':
            return look.hair;
        case '@':
            return look.outline;
        default: {
            const int index = look.palette != nullptr ? look.palette->index_of(c) : -1;
            return index > 0 ? static_cast<uint8_t>(index) : 0;
        }
    }
}

} // namespace

bool ClassLook::resolve(const ClassSource& src, const Palette& palette, const PartLibrary& parts,
                        bool synergy, ClassLook& out, std::string& error) {
    out = ClassLook();
    out.name = src.name;
    out.source = &src;
    out.palette = &palette;
    out.outline = static_cast<uint8_t>(palette.outline_index());
    const std::string where = "class \"" + src.name + "\" (line " + std::to_string(src.line) + "): ";

    std::map<std::string, std::string> colors;
    for (const char* key : {"c1", "c2", "c3", "skin", "hair", "cape", "wings"}) {
        colors[key] = src.get(key);
    }
    if (synergy) {
        // "syn=c1:w,c3:Y"
        const std::string syn = src.get("syn");
        size_t start = 0;
        // For "c1:w,c3:Y" the first comma is at 4, giving "c1:w" and start 5; the second item runs
        // to the end at 9 and start becomes 10, which ends the loop. A trailing comma is accepted,
        // an empty item between commas is an error.
        while (start < syn.size()) {
            size_t end = syn.find(',', start);
            if (end == std::string::npos) {
                end = syn.size();
            }
            const std::string item = syn.substr(start, end - start);
            const size_t colon = item.find(':');
            if (colon == std::string::npos || colors.find(item.substr(0, colon)) == colors.end()) {
                error = where + "bad synergy recolour \"" + item + "\"";
                return false;
            }
            colors[item.substr(0, colon)] = item.substr(colon + 1);
            start = end + 1;
        }
    }
    // The two arrays run in parallel and their order carries meaning: 0 to 2 are required, 3 and 4
    // have a fallback, 5 and 6 may stay 0. An empty recolour such as "cape:" therefore removes the
    // cape.
    uint8_t* targets[] = {&out.c1, &out.c2, &out.c3, &out.skin, &out.hair, &out.cape, &out.wings};
    const char* names[] = {"c1", "c2", "c3", "skin", "hair", "cape", "wings"};
    for (size_t i = 0; i < 7; ++i) {
        const std::string& value = colors[names[i]];
        if (value.empty()) {
            const bool optional = i >= 5;
            if (!optional) {
                // skin and hair fall back to neutral tones, the class colours are required
                if (i == 3 || i == 4) {
                    *targets[i] = static_cast<uint8_t>(palette.index_of(i == 3 ? 's' : 'n'));
                    continue;
                }
                error = where + "missing colour " + names[i];
                return false;
            }
            continue;
        }
        // A value must be exactly one character. Index 0 is refused along with unknown keys
        // because 0 means "none" in the look.
        const int index = value.size() == 1 ? palette.index_of(value[0]) : -1;
        if (index <= 0) {
            error = where + names[i] + "=\"" + value + "\" is not a palette key";
            return false;
        }
        *targets[i] = static_cast<uint8_t>(index);
    }

    out.body = src.get("body", "humanoid");
    std::string build = src.get("build", "slim");
    // hero sheets name the build through "body" (broad, slim, ...): those are humanoid builds
    static const std::array<const char*, 6> hero_bodies = {"slim",  "broad", "robe",
                                                           "round", "huge",  "turret"};
    // A line with body=broad ends as body "humanoid" with build "broad", overriding a separate
    // build value.
    for (const char* name : hero_bodies) {
        if (out.body == name) {
            out.body = "humanoid";
            build = name;
        }
    }
    if (!known_body(out.body)) {
        error = where + "unknown body \"" + out.body + "\"";
        return false;
    }
    // Other bodies keep the default build, so a build value on them is neither checked nor used.
    if (out.body == "humanoid") {
        static const std::array<const char*, 10> builds = {"slim",  "broad",  "robe",  "round",    "huge",
                                                           "golem", "turret", "small", "skeleton", "giant"};
        bool ok = false;
        for (const char* name : builds) {
            ok = ok || build == name;
        }
        if (!ok) {
            error = where + "unknown build \"" + build + "\"";
            return false;
        }
        out.build = build;
    }

    out.style = src.get("style", "melee");
    if (out.style != "melee" && out.style != "thrust" && out.style != "shoot" && out.style != "cast" &&
        out.style != "punch") {
        error = where + "unknown style \"" + out.style + "\"";
        return false;
    }
    out.rest = static_cast<float>(std::atof(src.get("rest", "20").c_str()));
    out.size = static_cast<float>(std::atof(src.get("size", "1").c_str()));
    if (out.size < 0.3f || out.size > 1.5f) {
        error = where + "size must be 0.3 to 1.5";
        return false;
    }
    // Applied after the range check, so a small figure may end below 0.3: size 0.3 becomes 0.234.
    if (out.build == "small") {
        out.size *= 0.78f;
    }

    struct Slot {
        const char* key;
        const char* syn_key;
        PartGrid::Kind kind;
        const PartGrid** target;
    };
    const Slot slots[] = {{"head", "syn_head", PartGrid::HEAD, &out.head},
                          {"prop", "syn_prop", PartGrid::PROP, &out.prop},
                          {"off", "syn_off", PartGrid::OFF_HAND, &out.off}};
    for (const Slot& slot : slots) {
        std::string name = src.get(slot.key);
        if (synergy && !src.get(slot.syn_key).empty()) {
            name = src.get(slot.syn_key);
        }
        if (name.empty()) {
            continue;
        }
        PartGrid::Kind kind = slot.kind;
        // a second weapon in the rear hand ("off=dagger") is a prop drawn unrotated
        const PartGrid* part = parts.find(kind, name);
        // Off-hand grids are searched first, so they win when both kinds hold the name.
        if (part == nullptr && slot.kind == PartGrid::OFF_HAND) {
            part = parts.find(PartGrid::PROP, name);
        }
        if (part == nullptr) {
            error = where + slot.key + "=\"" + name + "\" is not in the part library";
            return false;
        }
        *slot.target = part;
    }
    // Must follow the colour and outline assignments, since role_color reads them from out. The
    // 128 entries match the 7-bit mask in grid_color.
    for (int c = 0; c < 128; ++c) {
        out.grid_colors[static_cast<size_t>(c)] = role_color(out, static_cast<char>(c));
    }
    return true;
}

} // namespace art
