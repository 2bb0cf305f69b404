/*
 * Loads translation CSV text into one table per locale and answers key lookups from a short chain
 * of pointers to those tables. Loading ends in load_csv, which lets add_rows fill the tables of
 * the locales in read_locales_ and keeps the text in sources_ if a column of another locale has
 * something in it. When such a locale is asked for, read_locale parses the kept texts again and
 * adds just its column.
 */
#include "engine/i18n/translation_server.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"
#include "engine/i18n/csv_reader.h"
#include "engine/io/file_system.h"
#include "engine/io/path.h"

namespace engine {

TranslationServer& TranslationServer::singleton() {
    static TranslationServer server;
    return server;
}

std::string TranslationServer::language_of(std::string_view locale) {
    return std::string(locale.substr(0, locale.find('_')));
}

Error TranslationServer::load_folder(std::string_view folder) {
    std::vector<DirEntry> listed;
    if (const Error err = FileSystem::current().list_dir(folder, listed); err != OK) {
        push_error("Could not open the translations folder: {}", folder);
        return err;
    }
    Error first = OK;
    for (const DirEntry& e : listed) {
        if (e.is_dir || to_lower(path::get_extension(e.name)) != "csv") {
            continue;
        }
        const Error err = load_csv_file(path::join(folder, e.name));
        if (first == OK) {
            first = err;
        }
    }
    return first;
}

Error TranslationServer::load_csv_file(std::string_view path) {
    std::string text;
    if (const Error err = FileSystem::read_text(path, text); err != OK) {
        push_error("Could not read translation file: {}", path);
        return err;
    }
    // text is passed both as the view to parse and as the string to take over, so load_csv may
    // move it out only once the rows, which are views into it, are no longer used.
    return load_csv(text, path, &text);
}

Error TranslationServer::load_csv_text(std::string_view text, std::string_view source) {
    return load_csv(text, source, nullptr);
}

// Both checks come before any change, so refused text leaves the catalogue as it was. The locales
// in use are then read from the earlier files before this one's rows are added, so that this
// file's cells win.
Error TranslationServer::load_csv(std::string_view text, std::string_view source, std::string* owned) {
    std::vector<CsvReader::ViewRow> rows;
    std::deque<std::string> unquoted;
    std::string why;
    int line = 0;
    if (!CsvReader::parse_views(text, rows, unquoted, &why, &line)) {
        push_error("Translation file {} is not valid CSV at line {}: {}", source, line, why);
        return ERR_PARSE_ERROR;
    }
    if (rows.empty() || rows[0].empty() || strip_edges(rows[0][0]) != KEYS_HEADER) {
        push_error("Translation file {} must start with a \"{}\" column.", source, KEYS_HEADER);
        return ERR_PARSE_ERROR;
    }
    // Every locale with a text is known at once, in first-seen order; only the columns in use are
    // read now, the others when first asked for.
    for (const std::string& locale : {locale_, language_of(locale_), std::string(FALLBACK_LOCALE)})
        read_locale(locale);
    std::vector<std::string> columns;
    for (size_t c = 1; c < rows[0].size(); ++c)
        columns.push_back(strip_edges(rows[0][c]));
    // A column is known by its first text; the cells after it tell nothing new.
    std::vector<bool> known(columns.size(), false);
    // Set when some column has text but its locale is not read yet: with "en" current and fr not
    // asked for so far, a file with en and fr texts is kept for fr.
    bool kept = false;
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvReader::ViewRow& row = rows[r];
        if (row.empty() || row[0].empty()) continue;
        for (size_t c = 1; c < row.size() && c - 1 < columns.size(); ++c) {
            const std::string& locale = columns[c - 1];
            if (known[c - 1] || locale.empty() || row[c].empty()) continue;
            known[c - 1] = true;
            if (std::find(locales_.begin(), locales_.end(), locale) == locales_.end())
                locales_.push_back(locale);
            kept = kept || !wanted_now(locale);
        }
    }
    add_rows(rows, std::string_view());
    // The text is kept for the columns not read yet: a file's own text is taken, not copied.
    if (kept && owned != nullptr)
        sources_.push_back(std::move(*owned));
    else if (kept)
        sources_.emplace_back(text);
    rebuild_chain();
    return OK;
}

// A listed locale has its column taken from each new file at load, so its kept texts need no
// second look. It is listed even when it has no text.
bool TranslationServer::wanted_now(std::string_view locale) const {
    return std::find(read_locales_.begin(), read_locales_.end(), locale) != read_locales_.end();
}

// An empty only_locale means the locales already read, as at load; otherwise just that one is
// taken, as from read_locale. rows must have a header row, which both callers check.
void TranslationServer::add_rows(const std::vector<CsvReader::ViewRow>& rows,
                                 std::string_view only_locale) const {
    std::vector<std::string> columns;
    for (size_t c = 1; c < rows[0].size(); ++c)
        columns.push_back(strip_edges(rows[0][c]));
    std::vector<Table*> tables(columns.size(), nullptr);
    for (size_t c = 0; c < columns.size(); ++c) {
        const bool take = only_locale.empty() ? wanted_now(columns[c]) : columns[c] == only_locale;
        // Addresses of unordered_map elements survive later insertions, so these pointers hold
        // while further tables are made.
        if (take && !columns[c].empty()) tables[c] = &tables_[columns[c]];
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvReader::ViewRow& row = rows[r];
        if (row.empty() || row[0].empty()) continue;
        for (size_t c = 1; c < row.size() && c - 1 < columns.size(); ++c) {
            if (tables[c - 1] == nullptr || row[c].empty()) continue;
            Table& table = *tables[c - 1];
            note_key(row[0]);
            if (const auto found = table.find(row[0]); found != table.end())
                found->second.assign(row[c]);
            else
                table.emplace(std::string(row[0]), std::string(row[c]));
        }
    }
    // A column of only empty cells makes no table.
    for (auto it = tables_.begin(); it != tables_.end();)
        it = it->second.empty() ? tables_.erase(it) : std::next(it);
}

void TranslationServer::read_locale(std::string_view locale) const {
    if (locale.empty() || wanted_now(locale)) return;
    // Marked before the check below, so that a file loaded later with this locale has its column
    // read at once.
    read_locales_.emplace_back(locale);
    // A locale no file has a text for has nothing to read ("es" beside "es_ES").
    if (std::find(locales_.begin(), locales_.end(), locale) == locales_.end()) return;
    std::vector<CsvReader::ViewRow> rows;
    std::deque<std::string> unquoted;
    for (const std::string& text : sources_) {
        // parse_views empties rows but only adds to unquoted, so the last text's copies are
        // dropped here.
        unquoted.clear();
        if (CsvReader::parse_views(text, rows, unquoted) && !rows.empty()) add_rows(rows, locale);
    }
}

void TranslationServer::add_translation(std::string_view locale, std::string_view key,
                                        std::string_view text) {
    if (text.empty()) {
        return; // an empty cell is a missing translation
    }
    // The files' column comes first, so this text replaces theirs as it would have.
    read_locale(locale);
    const std::string loc(locale);
    auto it = tables_.find(loc);
    if (it == tables_.end()) {
        if (std::find(locales_.begin(), locales_.end(), loc) == locales_.end()) locales_.push_back(loc);
        it = tables_.emplace(loc, Table()).first;
        // The chain holds only tables that existed when it was built, so find would miss a new one
        // until this runs.
        rebuild_chain();
    }
    note_key(key);
    it->second[std::string(key)] = std::string(text);
}

void TranslationServer::clear() {
    tables_.clear();
    key_starts_.fill(false);
    sources_.clear();
    read_locales_.clear();
    locales_.clear();
    // The chain still points at the destroyed tables until this rebuild, which also marks the
    // locales in use as read again. locale_ is kept and no signal is sent.
    rebuild_chain();
}

void TranslationServer::set_locale(std::string_view locale) {
    if (locale == locale_) {
        return;
    }
    locale_ = std::string(locale);
    // The chain is rebuilt first so that handlers of the signal already get texts in the new
    // locale.
    rebuild_chain();
    locale_changed.emit();
}

void TranslationServer::rebuild_chain() {
    chain_.clear();
    std::vector<std::string> order{locale_, language_of(locale_), FALLBACK_LOCALE};
    // The reads come before any pointer is taken, as add_rows can both add and erase tables.
    for (const std::string& locale : order)
        read_locale(locale);
    for (size_t i = 0; i < order.size(); ++i) {
        // Skips a repeated locale: "es_419" gives es_419, es and en, while "en" gives en three
        // times and is searched once.
        if (std::find(order.begin(), order.begin() + i, order[i]) != order.begin() + i) {
            continue;
        }
        if (auto it = tables_.find(order[i]); it != tables_.end()) {
            chain_.push_back(&it->second);
        }
    }
}

const std::string* TranslationServer::find(std::string_view key) const {
    // A set flag only means that some locale may have the key; a clear one settles it. An empty
    // key has no first byte and goes on to the tables.
    if (!key.empty() && !key_starts_[static_cast<unsigned char>(key.front())]) return nullptr;
    for (const Table* table : chain_) {
        if (auto it = table->find(key); it != table->end()) {
            return &it->second;
        }
    }
    return nullptr;
}

std::string TranslationServer::translate(std::string_view key) const {
    const std::string* text = find(key);
    return text ? *text : std::string(key);
}

void TranslationServer::translate_into(std::string& out, std::string_view key) const {
    const std::string* text = find(key);
    out.assign(text ? std::string_view(*text) : key);
}

bool TranslationServer::has_translation(std::string_view key) const {
    return find(key) != nullptr;
}

const std::string* TranslationServer::text_in(std::string_view locale, std::string_view key) const {
    // No chain rebuild is needed here, as the chain's locales are already read by the time any
    // text is kept for later.
    read_locale(locale);
    auto table = tables_.find(std::string(locale));
    if (table == tables_.end()) return nullptr;
    auto it = table->second.find(key);
    return it == table->second.end() ? nullptr : &it->second;
}

} // namespace engine
