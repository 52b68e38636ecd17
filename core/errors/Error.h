// SPDX-License-Identifier: GPL-3.0-or-later
// What went wrong, as a code and the things a message names: a file, the
// system's reason, a line, a number. No words: the window chooses Polish ones
// (app/ErrorText.cpp), sylmor-render English ones (render/cli/ErrorText.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace sylmor {

enum class ErrorCode {
    Ok,

    // Opening a file to read it.
    CannotOpen,      // path, system
    IsFolder,        // path
    NotRegularFile,  // path: a FIFO, a device, a socket
    CannotRead,      // path: the reading itself failed

    // Programme and range files.
    BadFile,          // path: the magic does not match the file's length
    FileCutShort,     // path: fewer or other items than the format holds
    ItemsNotWritten,  // path: the writer could not put every item into memory

    // Replacing a file (the safe file); the old file stays as it was.
    CannotReach,         // path, system: what the target is could not be found out
    NotWritable,         // path, system: the file's own protection
    CannotCreateBeside,  // path, system: no temporary in its folder
    CannotWrite,         // path, system: a write, sync or close failed
    NotOpen,             // path: committed without having been opened
    CannotPutInPlace,    // path, system: the rename failed
    FolderNotSynced,     // path, system: written, but maybe not through a power cut

    // Sequence files: path is the sequence, line 1-based (0 for the file as
    // a whole), text what the line names.
    SequenceCannotOpen,
    SequenceCannotRead,
    SequenceLineNotUtf8,
    SequenceBadDuration,  // text: the duration as written
    SequenceNoProgramme,  // after the duration
    SequenceNoProgrammeAfterArrow,
    SequenceNoClosingQuote,
    SequenceEmptyName,
    SequenceUnexpectedText,  // text: what follows the step
    SequenceTooLong,         // number: the longest in minutes
    SequenceNoSteps,
    SequenceZeroLength,
    SequenceProgrammeCannotOpen,  // text: the programme's name
    SequenceProgrammeNotSylmor,   // text
    SequenceProgrammeUnreadable,  // text

    // Formats and encoders: text is the format's name, detail the library's
    // own words (English, for the renderer only).
    UnknownFormat,      // path: its extension names no format
    TooLongForFormat,   // text, number: the limit in bytes
    QualityNotTaken,    // text; detail: the formats that do take one
    QualityRefused,     // text; detail: the quality asked for
    NoConstantBitRate,  // text
    CannotResample,     // number: the rate asked for; detail
    NoResampler,        // number: the rate asked for
    ResamplingFailed,   // detail
    FormatRefused,      // path, detail: the encoder would not start on the file
    EncoderFailed,      // path, detail
    CannotFinish,       // path, detail

    // Rendering.
    NoMemoryForTables,
    SoundEndedEarly,  // number: frames written; total: frames asked for

    // Standard output of sylmor-render.
    OutputIsTerminal,
    OutputClosed,
    NoPipeToTry,         // text: the format's description; system
    OutputRefused,       // text: the format's description; detail
    NoMemoryForEncoder,  // text: the encoder's name
    EncoderNotStarted,   // text: the encoder's name; detail
    CannotWriteOutput,   // text: the format's description; system when it is known
    CannotFinishOutput,  // text; system when it is known
};

// One past the last code, for going through all of them.
constexpr int kErrorCodes = static_cast<int>(ErrorCode::CannotFinishOutput) + 1;

struct Error {
    ErrorCode code = ErrorCode::Ok;
    std::string path;        // UTF-8, as the user named it
    std::error_code system;  // the system's reason, where it gave one
    int line = 0;
    std::string text;
    std::int64_t number = 0;
    std::int64_t total = 0;
    std::string detail;

    bool Ok() const { return code == ErrorCode::Ok; }

    static Error Of(ErrorCode code, std::string path = {}, std::error_code system = {})
    {
        Error error;
        error.code = code;
        error.path = std::move(path);
        error.system = system;
        return error;
    }
    // The same error, said of `name`: a reader over a stream does not know it.
    Error Naming(std::string name) &&
    {
        if (!Ok())
            path = std::move(name);
        return std::move(*this);
    }
};

// The file was not there to be read: missing, a folder or no regular file.
inline bool IsUnopened(const Error& error)
{
    return error.code == ErrorCode::CannotOpen || error.code == ErrorCode::IsFolder ||
           error.code == ErrorCode::NotRegularFile;
}

}  // namespace sylmor
