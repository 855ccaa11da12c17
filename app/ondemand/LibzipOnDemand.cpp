// The libzip functions the workbook readers call, loaded the first time a zip container (.xlsx,
// .ods) is opened: libzip and what it needs in turn (a cryptography library among them, which
// costs more to load and relocate than the rest of the start-up) are left out when the program
// prints a .xls or .csv workbook, checks a take or lists the inputs.
//
// Linked into the program alone: the window and sound modules link libzip itself. A function
// the readers come to call that is not defined here binds to libzip the usual way, which then
// loads at start again; the calls still meet the one library.
#include "app/ondemand/OnDemandLibrary.h"

#include <zip.h>

#include <cstdarg>

namespace {
constexpr char kLibzip[] = "libzip.so.4";
} // namespace

SONIMER_CALL_ON_DEMAND(kLibzip, zip_source_function_create, zip_source_t*,
                       (zip_source_callback callback, void* userdata, zip_error_t* error),
                       (callback, userdata, error))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_open_from_source, zip_t*,
                       (zip_source_t * source, int flags, zip_error_t* error),
                       (source, flags, error))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_source_free, void, (zip_source_t * source), (source))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_discard, void, (zip_t * archive), (archive))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_name_locate, zip_int64_t,
                       (zip_t * archive, const char* name, zip_flags_t flags),
                       (archive, name, flags))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_stat_index, int,
                       (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat),
                       (archive, index, flags, stat))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_stat_init, void, (zip_stat_t * stat), (stat))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_fopen_index, zip_file_t*,
                       (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
                       (archive, index, flags))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_fread, zip_int64_t,
                       (zip_file_t * file, void* to, zip_uint64_t length), (file, to, length))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_fclose, int, (zip_file_t * file), (file))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_error_init, void, (zip_error_t * error), (error))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_error_fini, void, (zip_error_t * error), (error))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_error_set, void,
                       (zip_error_t * error, int zipError, int systemError),
                       (error, zipError, systemError))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_error_to_data, zip_int64_t,
                       (const zip_error_t* error, void* data, zip_uint64_t length),
                       (error, data, length))
SONIMER_CALL_ON_DEMAND(kLibzip, zip_source_seek_compute_offset, zip_int64_t,
                       (zip_uint64_t offset, zip_uint64_t length, void* data,
                        zip_uint64_t dataLength, zip_error_t* error),
                       (offset, length, data, dataLength, error))

// A list of commands ended by -1 cannot be handed on to the library's function: the bitmap is
// made here, one bit per command as <zip.h>'s ZIP_SOURCE_MAKE_COMMAND_BITMASK gives it. The
// last named parameter is the header's enum, which clang warns of in va_start; it has the size
// of the int it is promoted to, so it is passed as one.
static_assert(sizeof(zip_source_cmd_t) == sizeof(int));
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" zip_int64_t zip_source_make_command_bitmap(zip_source_cmd_t command, ...) {
    zip_int64_t bitmap = 0;
    std::va_list rest;
    va_start(rest, command);
    for (int next = command; next >= 0; next = va_arg(rest, int)) {
        bitmap |= ZIP_SOURCE_MAKE_COMMAND_BITMASK(next);
    }
    va_end(rest);
    return bitmap;
}
