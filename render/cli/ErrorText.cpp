// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/cli/ErrorText.h"

namespace sylmor::render {

namespace {

// Turns an Error into the one line of English that sylmor-render prints. EnglishText picks the
// sentence by the error's code and fills it from the fields which that code uses, such as path,
// line, text, detail, number and the system's reason. The small helpers keep quoting, positions in
// a sequence and the naming of an encoder's file alike across messages. Nothing is printed here:
// the caller puts the program's name in front and may add a remark behind, so the sentences have
// no closing full stop.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A zero code has a message too, so where the system's reason may be absent, test `error.system`
// before calling this.
std::string Why(const Error& error) { return error.system.message(); }

// Where in a sequence: "file:line: ", or "file: " for the file as a whole.
std::string Where(const Error& error)
{
    if (error.line == 0)
        return error.path + ": ";
    return error.path + ":" + std::to_string(error.line) + ": ";
}

// An encoder's complaint, said of the file it was writing when it is known.
std::string OfFile(const Error& error, const std::string& what)
{
    // With no path the complaint stands alone; with a.mp3 it becomes "cannot write 'a.mp3': " and
    // then the complaint.
    return error.path.empty() ? what : "cannot write " + Quoted(error.path) + ": " + what;
}

}  // namespace

// Reads fields by code without checking that they were filled, so whoever creates an Error must
// set the ones its case uses here.
std::string EnglishText(const Error& error)
{
    const std::string& path = error.path;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // code without a sentence.
    switch (error.code) {
    // Success has no words; callers test Ok() before they print.
    case ErrorCode::Ok:
        return {};
    case ErrorCode::CannotOpen:
        return "cannot open " + Quoted(path) + ": " + Why(error);
    case ErrorCode::IsFolder:
        return Quoted(path) + " is a folder";
    case ErrorCode::NotRegularFile:
        return Quoted(path) + " is not a regular file";
    // The path is unquoted in this group because it can also be the words "standard input", as
    // Render names that source.
    case ErrorCode::CannotRead:
        return path + ": cannot read the file";
    // Render may append a hint in brackets to this one when the programme came from standard
    // input, so it has to read well with more text after it.
    case ErrorCode::BadFile:
        return path + ": not a Sylmor programme file (its magic does not match its length)";
    case ErrorCode::FileCutShort:
        return path + ": the programme file is cut short";
    case ErrorCode::ItemsNotWritten:
        return "cannot write " + Quoted(path) + ": not every item could be written";
    case ErrorCode::NotWritable:
        return Quoted(path) + " may not be written: " + Why(error);
    case ErrorCode::CannotCreateBeside:
        return "cannot create a file in the folder of " + Quoted(path) + ": " + Why(error);
    case ErrorCode::CannotReach:
    case ErrorCode::CannotWrite:
        return "cannot write " + Quoted(path) + ": " + Why(error);
    case ErrorCode::NotOpen:
        return "cannot write " + Quoted(path) + ": not open";
    case ErrorCode::CannotPutInPlace:
        return "cannot put " + Quoted(path) + " in place: " + Why(error);
    // The file itself is written by now, so the sentence says that first and the failed sync
    // second.
    case ErrorCode::FolderNotSynced:
        return Quoted(path) + " is written, but its folder could not be synced: " + Why(error);

    // The sequence errors start with a position from Where, so `path` is the sequence file and
    // `text`, where used, is the piece of it at fault.
    case ErrorCode::SequenceCannotOpen:
        return Where(error) + "cannot open the sequence file";
    case ErrorCode::SequenceCannotRead:
        return Where(error) + "cannot read the sequence file";
    case ErrorCode::SequenceLineNotUtf8:
        return Where(error) + "the line is not valid UTF-8 text";
    case ErrorCode::SequenceBadDuration:
        return Where(error) + "invalid duration " + Quoted(error.text) +
               ": expected m:ss or h:mm:ss";
    case ErrorCode::SequenceNoProgramme:
        return Where(error) + "no programme name after the duration";
    case ErrorCode::SequenceNoProgrammeAfterArrow:
        return Where(error) + "no programme name after '->'";
    case ErrorCode::SequenceNoClosingQuote:
        return Where(error) + "no closing quotation mark";
    case ErrorCode::SequenceEmptyName:
        return Where(error) + "an empty programme name";
    case ErrorCode::SequenceUnexpectedText:
        return Where(error) + "unexpected text " + Quoted(error.text) +
               " (a name with spaces has to be in quotation marks)";
    // `number` is the limit in minutes, not the length that was found.
    case ErrorCode::SequenceTooLong:
        return Where(error) + "the sequence lasts longer than " + std::to_string(error.number) +
               " minutes";
    case ErrorCode::SequenceNoSteps:
        return Where(error) + "the sequence has no step";
    case ErrorCode::SequenceZeroLength:
        return Where(error) + "the sequence lasts no time at all";
    // Two files are involved: Where names the sequence and the line that asked, `text` names the
    // programme.
    case ErrorCode::SequenceProgrammeCannotOpen:
        return Where(error) + "cannot open the programme " + Quoted(error.text);
    case ErrorCode::SequenceProgrammeNotSylmor:
        return Where(error) + Quoted(error.text) + " is not a Sylmor programme file";
    case ErrorCode::SequenceProgrammeUnreadable:
        return Where(error) + "cannot read the programme " + Quoted(error.text);

    case ErrorCode::UnknownFormat:
        return "cannot tell the audio format from the name " + Quoted(path) +
               " (use .wav, .flac, .ogg, .opus, .mp3, ... or --format)";
    case ErrorCode::TooLongForFormat:
        return "the output is too long for this format's 4 GiB limit (use .w64, .rf64 or .flac)";
    // `text` is the format that was refused. `detail`, when set, lists the ones that do take a
    // quality; otherwise the brackets are left out.
    case ErrorCode::QualityNotTaken:
        return error.text + " takes no --quality" +
               (error.detail.empty() ? std::string() : " (" + error.detail + " do)");
    // Here `detail` is the quality already written as text, not a reason.
    case ErrorCode::QualityRefused:
        return "libsndfile refuses the quality " + error.detail + " for " + error.text;
    case ErrorCode::NoConstantBitRate:
        return "libsndfile cannot encode " + error.text + " at a constant bit rate";
    // `number` is the rate asked for in Hz, and `detail` the reason.
    case ErrorCode::CannotResample:
        return "cannot resample to " + std::to_string(error.number) + " Hz: " + error.detail;
    case ErrorCode::NoResampler:
        return "this build cannot resample to " + std::to_string(error.number) + " Hz";
    case ErrorCode::ResamplingFailed:
        return OfFile(error, "resampling failed: " + error.detail);
    // `detail` is the whole complaint here, with no words of its own around it, so an empty one
    // would leave the message without a reason.
    case ErrorCode::FormatRefused:
    case ErrorCode::EncoderFailed:
        return OfFile(error, error.detail);
    case ErrorCode::CannotFinish:
        return "cannot finish " + Quoted(path) + ": " + error.detail;

    case ErrorCode::NoMemoryForTables:
        return "not enough memory for the wavetables";
    // Both counts are in frames: 100 of 441000 means that the sound stopped almost at once.
    case ErrorCode::SoundEndedEarly:
        return "the sound ended after " + std::to_string(error.number) + " of " +
               std::to_string(error.total) + " frames";

    case ErrorCode::OutputIsTerminal:
        return "standard output is a terminal; send the sound to a pipe or a file";
    // Render exits without printing this when g_outputClosed is set, since the reader has already
    // left.
    case ErrorCode::OutputClosed:
        return "standard output was closed";
    // The system's reason is that of the failed pipe() call for the trial, not of standard output.
    case ErrorCode::NoPipeToTry:
        return error.text +
               " cannot go to standard output: no pipe to try the format on: " + Why(error);
    case ErrorCode::OutputRefused:
        return error.text + " cannot go to standard output: " + error.detail;
    case ErrorCode::NoMemoryForEncoder:
        return "not enough memory for the " + error.text + " encoder";
    case ErrorCode::EncoderNotStarted:
        return "cannot write " + error.text + " to standard output: " + error.detail;
    // StreamOutput's FLAC path sets either `system` or `detail`, while its libsndfile path sets
    // neither, so the message then ends after "could not write its sound". Both codes share the
    // reason and differ only in the opening words.
    case ErrorCode::CannotWriteOutput:
    case ErrorCode::CannotFinishOutput: {
        // libsndfile's own words for a failed write are no guide (a full
        // output comes back as a FLAC "decoder" failing), so only the
        // system's reason is given, when the writing saw it.
        const std::string reason =
            error.system ? Why(error)
                         : "the " + error.text + " encoder could not write its sound" +
                               (error.detail.empty() ? std::string() : " (" + error.detail + ")");
        return (error.code == ErrorCode::CannotWriteOutput ? "cannot write to standard output: "
                                                           : "cannot finish standard output: ") +
               reason;
    }
    }
    // Reached only by a value that has no case above; its number is at least something to search
    // for.
    return "error " + std::to_string(static_cast<int>(error.code));
}

}  // namespace sylmor::render
