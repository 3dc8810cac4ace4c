// fileout: how every gamutxy program writes a file. A reader never sees a partial file
// under the name, and a write that fails or is interrupted leaves nothing behind.
//
//     std::string error;
//     if (!fileout::write("a.png", encode_onto_stream, error))
//         complain(error); // "cannot write a.png: No space left on device"
//
// A regular file, new or existing, is written into a temporary file beside it (a short
// hidden random name, created exclusively and retried on collision), closed with its
// errors checked, given the old file's owner, group (as far as the system allows: root
// keeps both) and mode (a new file: 0666 less the umask) and then renamed over the name.
// An existing file that the real user may not write is refused. The temporary file is
// removed on every error and when a signal from outside ends the program (HUP, INT, QUIT,
// TERM, USR1, USR2, ALRM, PIPE, XCPU and the others listed in fileout.cpp; the program
// then dies of that signal, as if it had not caught it); SIGXFSZ is ignored, so a
// file-size limit fails the write with "File too large" like a full disk.
// A target that is not a regular file (a terminal, a pipe, a device; "-" and names such
// as /dev/stdout that stand for an open descriptor) is written through, never replaced,
// when the user named it; under a name the program made up (Links::replace) it is refused.
// A descriptor open for reading only (a closed standard output, see
// open_standard_descriptors) fails with EBADF.
// One write at a time: the signal handlers know of one temporary file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace fileout {

// Writes the whole content onto the stream. False on failure; reason may say why, else
// errno does. The stream's error flag and its close are checked after it returns.
using Writer = std::function<bool(std::FILE* out, std::string& reason)>;

// What a link that stands at the name means.
enum class Links {
    follow,  // for a name the user gave: the file it names is written, the link kept; a
             // dangling link is replaced by the file, nothing made where it points
    replace, // for a name the program made up in a folder: the link is replaced by the
             // file, never written through, and a pipe or a device there is refused
};

// Writes path ("-" is standard output). False with "cannot write PATH: reason".
bool write(const std::string& path, const Writer& writer, std::string& error,
           Links links = Links::follow);
bool write(const std::string& path, const std::string& bytes, std::string& error,
           Links links = Links::follow);

// Writes text on standard output (descriptor 1), every write checked: 0 when all of it was
// written, else the errno of the failure ("--help > /dev/full" gives ENOSPC). Allocates
// nothing, so the viewer may call it.
int print(const char* text);

// The bytes as valid UTF-8, so that JSON, CSV and SVG outputs are valid text whatever a
// file held: well-formed sequences as they are, any other byte read as ISO 8859-1 (as
// the bitmap font shows it), its C1 controls 0x80..0x9f as U+FFFD.
std::string utf8(std::string_view bytes);

// The temporary name made from 64 random bits: ".tmp-" and ten letters or digits.
std::string temporary_name(std::uint64_t bits);

// Where the random bits come from (getrandom); tests replace it to force collisions.
extern std::uint64_t (*random_bits)();

} // namespace fileout
