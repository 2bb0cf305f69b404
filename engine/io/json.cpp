/*
 * Converts between JSON text and Variant. Parsing feeds nlohmann's events to VariantSax, which
 * assembles the Variant on a stack of open containers without building a JSON tree first. Writing
 * goes the other way through to_json, which copies the Variant into an ordered tree that is then
 * dumped. Both directions limit nesting with JSON::MAX_DEPTH, and failures come back as nullopt
 * with an optional ParseError, or as an empty string with a logged error.
 */
#include "engine/io/json.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/string_utils.h"

namespace engine {

namespace {

using ojson = nlohmann::ordered_json;

// Builds the Variant straight from the parser's events.
class VariantSax : public nlohmann::json_sax<ojson> {
public:
    explicit VariantSax(JSON::Numbers numbers) : numbers_(numbers) {}

    Variant result;
    std::string failure;         // set by parse_error or the depth limit
    size_t failure_position = 0; // byte offset, for parse_error
    bool positioned = false;

    bool null() override { return put(Variant()); }
    bool boolean(bool v) override { return put(Variant(v)); }
    bool number_integer(number_integer_t v) override {
        return put(numbers_ == JSON::Numbers::ALL_FLOAT ? Variant(double(v)) : Variant(int64_t(v)));
    }
    // nlohmann reports non-negative integers here and negative ones through number_integer. Values
    // above INT64_MAX do not fit the Variant's integer, so 9223372036854775808 becomes a double
    // even with KEEP_INTEGERS.
    bool number_unsigned(number_unsigned_t v) override {
        if (numbers_ == JSON::Numbers::KEEP_INTEGERS && v <= uint64_t(INT64_MAX)) {
            return put(Variant(int64_t(v)));
        }
        return put(Variant(double(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return put(Variant(double(v))); }
    bool string(string_t& v) override { return put(Variant(std::move(v))); }
    // JSON text cannot produce binary values; the override exists because the base class declares
    // it pure virtual.
    bool binary(binary_t&) override { return put(Variant()); }
    bool start_object(std::size_t) override { return open(Variant(Dictionary())); }
    bool key(string_t& k) override {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Variant(Array())); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        failure = ex.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
        if (const size_t cut = failure.find("] ");
            !failure.empty() && failure[0] == '[' && cut != std::string::npos) {
            failure.erase(0, cut + 2);
        }
        failure_position = position;
        positioned = true;
        // Returning false stops the parser and makes sax_parse return false.
        return false;
    }

private:
    // An open container and, for an object, the key waiting for its value. Keeping the key per
    // frame lets an outer key survive while a nested object reads its own.
    struct Frame {
        Variant container;
        std::string key;
    };

    // Places a finished value: as the result when no container is open, else in the innermost one.
    // In {"a":{"b":1}}, 1 goes under b in the inner dictionary, and close then puts that
    // dictionary under a in the outer one.
    bool put(Variant v) {
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (Array* a = top.container.get_if<Array>()) {
            a->vector().push_back(std::move(v));
        } else {
            top.container.get_if<Dictionary>()->set(Variant(top.key), v);
        }
        return true;
    }
    bool open(Variant container) {
        if (int(stack_.size()) >= JSON::MAX_DEPTH) {
            failure = "nesting deeper than " + std::to_string(JSON::MAX_DEPTH) + " levels";
            return false;
        }
        stack_.push_back({std::move(container), {}});
        return true;
    }
    bool close() {
        Variant done = std::move(stack_.back().container);
        // Popped before put, so that put sees the parent, or an empty stack for the outermost
        // container.
        stack_.pop_back();
        return put(std::move(done));
    }

    JSON::Numbers numbers_;
    std::vector<Frame> stack_;
};

void line_and_column(std::string_view text, size_t position, int& line, int& column) {
    line = 1;
    column = 1;
    const size_t end = std::min(position, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Recurses with depth 0 for the outermost value. The limit also ends the recursion for a container
// that holds itself; on false, out may be partly filled and is to be dropped.
bool to_json(const Variant& v, ojson& out, int depth) {
    if (depth > JSON::MAX_DEPTH) {
        return false;
    }
    switch (v.get_type()) {
        case Variant::BOOL:
            out = *v.get_if<bool>();
            return true;
        case Variant::INT:
            out = *v.get_if<int64_t>();
            return true;
        case Variant::FLOAT:
            out = *v.get_if<double>(); // nlohmann writes NaN and infinities as null
            return true;
        case Variant::STRING:
        case Variant::STRING_NAME:
        case Variant::VECTOR2:
        case Variant::VECTOR2I:
        case Variant::RECT2:
        case Variant::COLOR:
            out = v.as_string();
            return true;
        case Variant::ARRAY:
        case Variant::PACKED_BYTE_ARRAY:
        case Variant::PACKED_INT32_ARRAY:
        case Variant::PACKED_INT64_ARRAY:
        case Variant::PACKED_FLOAT32_ARRAY:
        case Variant::PACKED_FLOAT64_ARRAY:
        case Variant::PACKED_STRING_ARRAY:
        case Variant::PACKED_VECTOR2_ARRAY: {
            out = ojson::array();
            // Packed arrays are turned into a plain Array, so one loop serves every array kind.
            const Array items = v.as_array();
            for (const Variant& item : items) {
                ojson element;
                if (!to_json(item, element, depth + 1)) {
                    return false;
                }
                out.push_back(std::move(element));
            }
            return true;
        }
        case Variant::DICTIONARY: {
            out = ojson::object();
            for (auto [key, item] : *v.get_if<Dictionary>()) {
                ojson element;
                if (!to_json(item, element, depth + 1)) {
                    return false;
                }
                // JSON keys are strings, so keys of other kinds are written as their text. Keys
                // with the same text share one member, and the later value wins.
                out[key.as_string()] = std::move(element);
            }
            return true;
        }
        default:
            out = nullptr;
            return true;
    }
}

} // namespace

std::optional<Variant> JSON::parse(std::string_view text, Numbers numbers, ParseError* error) {
    VariantSax sax(numbers);
    // Text left over after the first complete value is an error too, so result may already be set
    // when ok is false; it is used only on success.
    const bool ok = ojson::sax_parse(text.begin(), text.end(), &sax);
    if (ok) {
        return std::move(sax.result);
    }
    if (error) {
        error->line = 0;
        error->column = 0;
        if (sax.positioned) {
            // The position counts the bytes read, including the offending one, so one less is its
            // offset. For [1,] the parser stops with 4 read, giving offset 3 and column 4.
            line_and_column(text, sax.failure_position > 0 ? sax.failure_position - 1 : 0, error->line,
                            error->column);
        }
        std::string reason = sax.failure.empty() ? std::string("invalid JSON") : sax.failure;
        if (sax.positioned) {
            // nlohmann counts the character after the error; name the place we computed instead.
            const size_t colon = reason.find(": ");
            if (begins_with(reason, "parse error") && colon != std::string::npos) {
                reason.erase(0, colon + 2);
            }
            reason = "parse error at line " + std::to_string(error->line) + ", column " +
                     std::to_string(error->column) + ": " + reason;
        }
        error->message = std::move(reason);
    }
    return std::nullopt;
}

std::string JSON::stringify(const Variant& value, int indent, char indent_char) {
    ojson json;
    if (!to_json(value, json, 0)) {
        push_error("JSON.stringify: the value is nested deeper than {} levels (or holds itself).", MAX_DEPTH);
        return {};
    }
    // A negative indent gives a single line. Non-ASCII text is written as it is, and invalid UTF-8
    // is replaced with U+FFFD where the default handler would throw.
    return json.dump(indent, indent_char, false, ojson::error_handler_t::replace);
}

} // namespace engine
