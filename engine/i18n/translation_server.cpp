#include "engine/i18n/translation_server.h"

#include <algorithm>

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
    return load_csv_text(text, path);
}

Error TranslationServer::load_csv_text(std::string_view text, std::string_view source) {
    std::vector<CsvReader::Row> rows;
    std::string why;
    int line = 0;
    if (!CsvReader::parse(text, rows, &why, &line)) {
        push_error("Translation file {} is not valid CSV at line {}: {}", source, line, why);
        return ERR_PARSE_ERROR;
    }
    if (rows.empty() || rows[0].empty() || strip_edges(rows[0][0]) != KEYS_HEADER) {
        push_error("Translation file {} must start with a \"{}\" column.", source, KEYS_HEADER);
        return ERR_PARSE_ERROR;
    }
    std::vector<std::string> columns;
    for (size_t c = 1; c < rows[0].size(); ++c) {
        columns.push_back(strip_edges(rows[0][c]));
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvReader::Row& row = rows[r];
        if (row.empty() || row[0].empty()) {
            continue;
        }
        for (size_t c = 1; c < row.size() && c - 1 < columns.size(); ++c) {
            if (!columns[c - 1].empty()) {
                add_translation(columns[c - 1], row[0], row[c]);
            }
        }
    }
    return OK;
}

void TranslationServer::add_translation(std::string_view locale, std::string_view key,
                                        std::string_view text) {
    if (text.empty()) {
        return; // an empty cell is a missing translation
    }
    const std::string loc(locale);
    auto it = tables_.find(loc);
    if (it == tables_.end()) {
        locales_.push_back(loc);
        it = tables_.emplace(loc, Table()).first;
        rebuild_chain();
    }
    it->second[std::string(key)] = std::string(text);
}

void TranslationServer::clear() {
    tables_.clear();
    locales_.clear();
    rebuild_chain();
}

void TranslationServer::set_locale(std::string_view locale) {
    if (locale == locale_) {
        return;
    }
    locale_ = std::string(locale);
    rebuild_chain();
    locale_changed.emit();
}

void TranslationServer::rebuild_chain() {
    chain_.clear();
    std::vector<std::string> order{locale_, language_of(locale_), FALLBACK_LOCALE};
    for (size_t i = 0; i < order.size(); ++i) {
        if (std::find(order.begin(), order.begin() + i, order[i]) != order.begin() + i) {
            continue;
        }
        if (auto it = tables_.find(order[i]); it != tables_.end()) {
            chain_.push_back(&it->second);
        }
    }
}

const std::string* TranslationServer::find(std::string_view key) const {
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
    auto table = tables_.find(std::string(locale));
    if (table == tables_.end()) return nullptr;
    auto it = table->second.find(key);
    return it == table->second.end() ? nullptr : &it->second;
}

std::string tr(std::string_view key) {
    return TranslationServer::singleton().translate(key);
}

void tr_into(std::string& out, std::string_view key) {
    TranslationServer::singleton().translate_into(out, key);
}

} // namespace engine
