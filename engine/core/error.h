#pragma once

// Error codes returned by engine and game operations. The numbers are fixed: they appear in log
// messages and must not change between releases. OK is always 0; every failure is non-zero.

namespace engine {

enum Error : int {
    OK = 0,                             // success
    FAILED = 1,                         // generic failure with no better code
    ERR_UNAVAILABLE = 2,                // the facility is not available (no device, no backend)
    ERR_UNCONFIGURED = 3,               // used before being set up
    ERR_UNAUTHORIZED = 4,               // not allowed in the current state
    ERR_PARAMETER_RANGE_ERROR = 5,      // a parameter is outside its valid range
    ERR_OUT_OF_MEMORY = 6,              // an allocation failed
    ERR_FILE_NOT_FOUND = 7,             // no file at the path
    ERR_FILE_BAD_DRIVE = 8,             // the drive or mount point is invalid
    ERR_FILE_BAD_PATH = 9,              // the path is malformed or escapes its root
    ERR_FILE_NO_PERMISSION = 10,        // the operating system denied access
    ERR_FILE_ALREADY_IN_USE = 11,       // the file is locked by someone else
    ERR_FILE_CANT_OPEN = 12,            // the file exists but could not be opened
    ERR_FILE_CANT_WRITE = 13,           // writing failed (disk full, I/O error)
    ERR_FILE_CANT_READ = 14,            // reading failed
    ERR_FILE_UNRECOGNIZED = 15,         // the file is not in a format we know
    ERR_FILE_CORRUPT = 16,              // the file is in a known format but damaged
    ERR_FILE_MISSING_DEPENDENCIES = 17, // a file the record refers to is missing
    ERR_FILE_EOF = 18,                  // read past the end of the file
    ERR_CANT_OPEN = 19,                 // a non-file resource could not be opened
    ERR_CANT_CREATE = 20,               // a resource could not be created
    ERR_QUERY_FAILED = 21,              // a query to a service failed
    ERR_ALREADY_IN_USE = 22,            // the resource is already in use
    ERR_LOCKED = 23,                    // the resource is locked
    ERR_TIMEOUT = 24,                   // the operation timed out
    ERR_CANT_CONNECT = 25,              // no connection could be made
    ERR_CANT_RESOLVE = 26,              // a name could not be resolved
    ERR_CONNECTION_ERROR = 27,          // an established connection failed
    ERR_CANT_ACQUIRE_RESOURCE = 28,     // a resource could not be acquired
    ERR_CANT_FORK = 29,                 // a process could not be started
    ERR_INVALID_DATA = 30,              // the data is invalid
    ERR_INVALID_PARAMETER = 31,         // a parameter is invalid
    ERR_ALREADY_EXISTS = 32,            // the thing to create already exists
    ERR_DOES_NOT_EXIST = 33,            // the thing asked for does not exist
    ERR_DATABASE_CANT_READ = 34,        // a store or database could not be read
    ERR_DATABASE_CANT_WRITE = 35,       // a store or database could not be written
    ERR_COMPILATION_FAILED = 36,        // a script, shader or template failed to build
    ERR_METHOD_NOT_FOUND = 37,          // no such method or handler
    ERR_LINK_FAILED = 38,               // linking two things failed
    ERR_SCRIPT_FAILED = 39,             // a scripted step failed
    ERR_CYCLIC_LINK = 40,               // a reference cycle was found
    ERR_INVALID_DECLARATION = 41,       // a declaration is invalid
    ERR_DUPLICATE_SYMBOL = 42,          // a name is declared twice
    ERR_PARSE_ERROR = 43,               // text could not be parsed
    ERR_BUSY = 44,                      // busy; try again later
    ERR_SKIP = 45,                      // the step was skipped
    ERR_HELP = 46,                      // help was asked for (command line)
    ERR_BUG = 47,                       // an internal invariant was broken
    ERR_PRINTER_ON_FIRE = 48,           // a printer-related failure
    ERR_FILE_NOT_REGULAR = 49,          // the path names a folder, a device, a pipe or a socket
    ERR_FILE_TOO_LARGE = 50,            // the file is larger than its reader takes
};

// Number of error codes (one past the highest).
inline constexpr int ERROR_MAX = 51;

// The enumerator's name ("OK", "ERR_FILE_NOT_FOUND", ...), or "ERR_UNKNOWN" for a number outside the list.
const char* error_name(Error error);

} // namespace engine
