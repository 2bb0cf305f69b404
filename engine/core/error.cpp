/*
 * Turns an Error code into the text of its enumerator by indexing a constant table, with a bounds
 * check in front for numbers outside the list.
 */
#include "engine/core/error.h"

namespace engine {

const char* error_name(Error error) {
    // The position in this table is the code itself, so the names must stay in the enum's numeric
    // order: ERR_FILE_NOT_FOUND is 7 and sits at index 7. A name left out in the middle would
    // shift the later ones and leave a null pointer in the last slot, which still compiles.
    static constexpr const char* NAMES[ERROR_MAX] = {
        "OK",
        "FAILED",
        "ERR_UNAVAILABLE",
        "ERR_UNCONFIGURED",
        "ERR_UNAUTHORIZED",
        "ERR_PARAMETER_RANGE_ERROR",
        "ERR_OUT_OF_MEMORY",
        "ERR_FILE_NOT_FOUND",
        "ERR_FILE_BAD_DRIVE",
        "ERR_FILE_BAD_PATH",
        "ERR_FILE_NO_PERMISSION",
        "ERR_FILE_ALREADY_IN_USE",
        "ERR_FILE_CANT_OPEN",
        "ERR_FILE_CANT_WRITE",
        "ERR_FILE_CANT_READ",
        "ERR_FILE_UNRECOGNIZED",
        "ERR_FILE_CORRUPT",
        "ERR_FILE_MISSING_DEPENDENCIES",
        "ERR_FILE_EOF",
        "ERR_CANT_OPEN",
        "ERR_CANT_CREATE",
        "ERR_QUERY_FAILED",
        "ERR_ALREADY_IN_USE",
        "ERR_LOCKED",
        "ERR_TIMEOUT",
        "ERR_CANT_CONNECT",
        "ERR_CANT_RESOLVE",
        "ERR_CONNECTION_ERROR",
        "ERR_CANT_ACQUIRE_RESOURCE",
        "ERR_CANT_FORK",
        "ERR_INVALID_DATA",
        "ERR_INVALID_PARAMETER",
        "ERR_ALREADY_EXISTS",
        "ERR_DOES_NOT_EXIST",
        "ERR_DATABASE_CANT_READ",
        "ERR_DATABASE_CANT_WRITE",
        "ERR_COMPILATION_FAILED",
        "ERR_METHOD_NOT_FOUND",
        "ERR_LINK_FAILED",
        "ERR_SCRIPT_FAILED",
        "ERR_CYCLIC_LINK",
        "ERR_INVALID_DECLARATION",
        "ERR_DUPLICATE_SYMBOL",
        "ERR_PARSE_ERROR",
        "ERR_BUSY",
        "ERR_SKIP",
        "ERR_HELP",
        "ERR_BUG",
        "ERR_PRINTER_ON_FIRE",
        "ERR_FILE_NOT_REGULAR",
        "ERR_FILE_TOO_LARGE",
    };
    int index = static_cast<int>(error);
    // Error has int as its underlying type, so a cast can carry a number with no enumerator; -1
    // and 51 both end here instead of reading outside the table.
    if (index < 0 || index >= ERROR_MAX) return "ERR_UNKNOWN";
    return NAMES[index];
}

} // namespace engine
