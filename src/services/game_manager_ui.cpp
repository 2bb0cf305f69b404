// Class lookup, the window stack with Escape and back, the glossary window and the locale fonts.

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/theme.h"
#include "interfaces/glossary_interface.h"
#include "resources/record_loader.h"
#include "services/game_manager.h"

namespace game {

// Loads nothing by itself: it resets the hero list, whose is_read() state decides which path
// find_hero_class takes.
void GameManager::load_hero_resources() {
    classes_.hero_resources.reset();
}

// Fills the list in the order of HERO_RECORDS. It is emptied first, so without a loader the caller
// gets an empty list, not the old one. A record that fails to load is warned about and left out,
// so the result may be shorter than HERO_RECORDS.
void GameManager::read_hero_records(std::vector<engine::Ref<CharClass>>& out) const {
    out.clear();
    RecordLoader* loader = records();
    if (loader == nullptr) return;
    for (std::string_view name : HERO_RECORDS) {
        const std::string path = std::string(HEROES_FOLDER) + "/" + std::string(name);
        engine::Ref<CharClass> record = loader->load<CharClass>(path);
        if (record) {
            out.push_back(record);
        } else {
            engine::push_warning("Failed to load: " + RecordLoader::file_path(path));
        }
    }
}

// Derives the name key from a record path: the part after the last slash in capitals plus a
// suffix, so "a/dark_mage" gives "DARK_MAGE_CLASS_NAME". Only the letters a-z are changed, and a
// path without a slash is used whole.
std::string GameManager::hero_class_key(std::string_view record) {
    const size_t slash = record.rfind('/');
    std::string key;
    for (char c : record.substr(slash == std::string_view::npos ? 0 : slash + 1))
        key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return key + "_CLASS_NAME";
}

// Finds a hero by its char_name, at the cost of one record where possible. The key derived from
// the file name is just a hint: the char_name stored in the record decides.
engine::Ref<CharClass> GameManager::find_hero_class(std::string_view char_name) {
    // While the list is unread, the one record of that name is read alone.
    if (!classes_.hero_resources.is_read()) {
        for (std::string_view name : HERO_RECORDS) {
            if (hero_class_key(name) != char_name) continue;
            RecordLoader* loader = records();
            if (loader == nullptr) return {};
            engine::Ref<CharClass> record =
                loader->load<CharClass>(std::string(HEROES_FOLDER) + "/" + std::string(name));
            if (record && record->char_name == char_name) return record;
        }
    }
    // Reached when the list is already read, when no file name gives this key, or when the hinted
    // record failed to load or carries another char_name.
    for (const engine::Ref<CharClass>& record : classes_.hero_resources)
        if (record && record->char_name == char_name) return record;
    return {};
}

// Searches heroes, then mod heroes, enemies and bosses, so on a shared name the earlier group
// wins. An unknown name yields the first hero record, not null; null comes back only when the hero
// list is empty.
engine::Ref<CharClass> GameManager::get_char_resource(std::string_view char_name) {
    auto find_in = [char_name](const std::vector<engine::Ref<CharClass>>& list) -> engine::Ref<CharClass> {
        for (const engine::Ref<CharClass>& record : list) {
            if (record && record->char_name == char_name) return record;
        }
        return {};
    };
    if (engine::Ref<CharClass> found = find_hero_class(char_name)) return found;
    if (engine::Ref<CharClass> found = find_in(classes_.mod_heroes)) return found;
    // Enemies and bosses are loaded on the first lookup that gets this far. Emptiness is the test,
    // so a folder that gave no records is read again by the next such lookup.
    if (classes_.enemy_resources.empty()) classes_.enemy_resources = load_mob_resources({}, MOBS_FOLDER);
    if (engine::Ref<CharClass> found = find_in(classes_.enemy_resources)) return found;
    if (classes_.boss_resources.empty()) classes_.boss_resources = load_mob_resources({}, BOSSES_FOLDER);
    if (engine::Ref<CharClass> found = find_in(classes_.boss_resources)) return found;
    if (classes_.hero_resources.empty()) {
        engine::push_error("No hero class records are loaded; no class for " + std::string(char_name));
        return {};
    }
    return classes_.hero_resources.front();
}

// Appends the records found under the path to the list handed in and returns it, so several
// folders can be gathered by passing one result into the next call. Without a loader the list
// comes back as it was.
std::vector<engine::Ref<CharClass>>
GameManager::load_mob_resources(std::vector<engine::Ref<CharClass>> loaded, std::string_view path) {
    RecordLoader* loader = records();
    if (loader == nullptr) return loaded;
    // Sorted by name, subfolders in place (depth first).
    for (const std::string& record_path : loader->list_records(path, true)) {
        engine::Ref<CharClass> record = loader->load<CharClass>(record_path);
        if (record) {
            loaded.push_back(record);
        } else {
            engine::push_warning("Failed to load: " + RecordLoader::file_path(record_path));
        }
    }
    return loaded;
}

void GameManager::show_glossary(const engine::Variant& target_resource, bool synergy, bool ascension_forced) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) return;
    std::unique_ptr<engine::Node> scene = tree->get_scene_registry().instantiate(GLOSSARY_SCENE);
    auto* glossary = dynamic_cast<GlossaryInterface*>(scene.get());
    // On this return the unique_ptr still owns the scene, so one of the wrong type is freed here.
    if (!scene || glossary == nullptr) {
        engine::push_error("Failed to open the glossary: no scene " + std::string(GLOSSARY_SCENE));
        return;
    }
    // The tree takes ownership, and the glossary pointer stays usable because it points into the
    // same node. The page is chosen last, once the window is in the tree and on the stack.
    engine::Node* node = tree->get_root()->add_child(std::move(scene));
    insert_window(WindowRef(node, glossary));
    if (!target_resource.is_nil()) glossary->goto_page(target_resource, true, ascension_forced, synergy);
}

// The front of the list is the top of the stack: the newest window is the first to get Escape.
void GameManager::insert_window(const WindowRef& window) {
    prune_windows();
    session_.windows_open.insert(session_.windows_open.begin(), window);
}

// Takes the window off wherever it stands in the stack, along with entries whose window is gone.
// It does not free the window.
void GameManager::close_window(const engine::Object* window) {
    std::erase_if(session_.windows_open,
                  [window](const WindowRef& ref) { return ref.refers_to(window) || !ref; });
}

void GameManager::prune_windows() {
    std::erase_if(session_.windows_open, [](const WindowRef& ref) { return !ref; });
}

WindowInterface* GameManager::front_window() {
    // A window freed without taking itself off the stack is dropped, never called.
    prune_windows();
    return session_.windows_open.empty() ? nullptr : session_.windows_open.front().get();
}

void GameManager::esc_pressed() {
    if (WindowInterface* window = front_window()) window->esc_pressed();
}

void GameManager::mobile_back_requested() {
    // The glossary (which only show_glossary opens, onto the window stack) goes back a page first.
    prune_windows();
    for (const WindowRef& window : session_.windows_open) {
        if (auto* glossary = dynamic_cast<GlossaryInterface*>(window.get())) {
            // Just the glossary nearest the top is asked. When it has no page to go back to, the
            // request becomes an ordinary Escape for the front window, which need not be the
            // glossary.
            if (glossary->mobile_back_pressed()) return;
            break;
        }
    }
    esc_pressed();
}

std::string_view GameManager::theme_font_path(std::string_view locale) {
    for (std::string_view language : LANA_LANGUAGES) {
        // Matching by prefix lets a language entry cover its regional forms: an entry "xx" also
        // matches "xx_YY".
        if (engine::begins_with(locale, language)) return LANA_FONT_PATH;
    }
    return DEFAULT_FONT_PATH;
}

void GameManager::update_locale_font(std::string_view locale) {
    const engine::Ref<engine::Font>& font =
        theme_font_path(locale) == LANA_FONT_PATH ? session_.lana_font : session_.default_font;
    // While the chosen font is null, the theme keeps the default font it has.
    if (font) engine::Theme::get_project_default()->set_default_font(font);
}

} // namespace game
