#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/signal.h"
#include "engine/core/text_map.h"

namespace engine {

// The translation catalogue. Translation files are CSV: the first row is "keys" followed by locale
// codes ("en", "es_419", ...), every other row a key followed by its text in each locale. Several
// files merge; a later file's non-empty cell replaces an earlier one.
// translate(key) looks in the current locale, then its language part ("es_419" -> "es"), then "en";
// an empty cell counts as missing; with no text anywhere it returns the key itself.
// Only the columns of the locales in use are read into the catalogue as a file loads: the files'
// texts are kept, and another locale's column is read from them when that locale is first asked for
// (set_locale, text_in, add_translation), in the order the files were loaded.
// Main thread only.
class TranslationServer {
public:
    static constexpr const char* FALLBACK_LOCALE = "en";
    static constexpr const char* KEYS_HEADER = "keys";

    // The game's catalogue.
    static TranslationServer& singleton();

    // Loads every *.csv file in folder (sorted by name). OK when every file loaded; a bad file is
    // reported with its path and line and skipped, and the first error is returned.
    Error load_folder(std::string_view folder);
    Error load_csv_file(std::string_view path);
    // source names the text in messages.
    Error load_csv_text(std::string_view text, std::string_view source = "<text>");
    void add_translation(std::string_view locale, std::string_view key, std::string_view text);
    void clear();

    // Emits locale_changed when the locale differs from the current one.
    void set_locale(std::string_view locale);
    const std::string& get_locale() const { return locale_; }
    // Locales that have at least one text, in first-seen order.
    const std::vector<std::string>& loaded_locales() const { return locales_; }

    std::string translate(std::string_view key) const;
    // The same text, written into out (its storage is kept).
    void translate_into(std::string& out, std::string_view key) const;
    bool has_translation(std::string_view key) const; // in any locale of the fallback chain
    // The text of key in that locale's own column, without falling back; null when it has none.
    const std::string* text_in(std::string_view locale, std::string_view key) const;

    Signal<> locale_changed;

    // "es_419" -> "es", "en" -> "en".
    static std::string language_of(std::string_view locale);

private:
    using Table = TextMap<std::string>;
    void rebuild_chain();
    // Loads the text; a kept text is taken from *owned (the text itself) when it is given.
    Error load_csv(std::string_view text, std::string_view source, std::string* owned);
    const std::string* find(std::string_view key) const;
    // Whether the locale's column is read (now or before) into the catalogue.
    bool wanted_now(std::string_view locale) const;
    // Reads the locale's columns of every kept file, once.
    void read_locale(std::string_view locale) const;
    void add_rows(const std::vector<std::vector<std::string_view>>& rows, std::string_view only_locale) const;

    mutable std::unordered_map<std::string, Table> tables_; // locale -> key -> text
    // The loaded files' texts, for the columns not read yet, and the locales whose columns are read.
    std::vector<std::string> sources_;
    mutable std::vector<std::string> read_locales_;
    std::vector<std::string> locales_;
    std::string locale_ = FALLBACK_LOCALE;
    std::vector<const Table*> chain_;
    // Whether a key read into the catalogue starts with that byte: a text no key starts as (a number
    // shown on the field) is known missing without a look into the tables.
    mutable std::array<bool, 256> key_starts_{};
    void note_key(std::string_view key) const {
        if (!key.empty()) key_starts_[static_cast<unsigned char>(key.front())] = true;
    }
};

} // namespace engine
