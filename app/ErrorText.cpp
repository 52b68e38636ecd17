// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ErrorText.h"

#include <iterator>
#include <system_error>

namespace sylmor {

namespace {

// Turns an Error into a caption and a Polish text for a message box. The error's code picks a row
// of kTable, Expand fills the braces of that row's pattern from the error's fields, and MessageFor
// puts the system's reason in front where Reason knows one. FileMessageFor and ExportFailureFor
// build on MessageFor: one prefers a row's short text, the other adds a heading. The tables are
// constant and no call leaves state behind, so the functions can be called in any order.
constexpr char kWarning[] = "Uwaga !!!";
constexpr char kHow[] = "I jak ?";

// Short texts that several rows share. Failing to reach a file for writing, or to create one
// beside it, also uses the "cannot open" text; the long text of the row tells these cases apart.
constexpr char kCannotOpen[] = "Nie mogę otworzyć pliku !";
constexpr char kReadError[] = "Wystąpił błąd podczas odczytu danych !!!";
constexpr char kWriteError[] = "Wystąpił błąd podczas zapisu danych !!!";

// A sequence's texts follow "file:line: " ({where}), as an editor or a
// compiler gives a place in a file.
const ErrorTextEntry kTable[] = {
    {ErrorCode::CannotOpen, kWarning, "Nie mogę otworzyć pliku „{path}”.", kCannotOpen},
    {ErrorCode::IsFolder, kWarning, "„{path}” jest folderem, a nie plikiem.", kCannotOpen},
    {ErrorCode::NotRegularFile, kWarning, "„{path}” nie jest zwykłym plikiem.", kCannotOpen},
    {ErrorCode::CannotRead, kWarning, "Wystąpił błąd podczas odczytu „{path}”.", kReadError},
    {ErrorCode::BadFile, kHow, "„{path}” nie jest prawidłowym plikiem.", "Nieprawidłowy plik !!!"},
    {ErrorCode::FileCutShort, kWarning, "Plik „{path}” jest niepełny.", kReadError},
    {ErrorCode::ItemsNotWritten, kWarning,
     "Nie mogę zapisać „{path}”: nie wszystkie dane dały się zapisać.", kWriteError},
    {ErrorCode::CannotReach, kWarning, "Nie mogę zapisać „{path}”.", kCannotOpen},
    {ErrorCode::NotWritable, kWarning, "Nie wolno mi zapisać „{path}”.", kCannotOpen},
    {ErrorCode::CannotCreateBeside, kWarning, "Nie mogę utworzyć pliku w folderze „{path}”.",
     kCannotOpen},
    {ErrorCode::CannotWrite, kWarning, "Nie mogę zapisać „{path}”.", kWriteError},
    {ErrorCode::NotOpen, kWarning, "Nie mogę zapisać „{path}”: plik nie jest otwarty.",
     kWriteError},
    {ErrorCode::CannotPutInPlace, kWarning, "Nie mogę umieścić „{path}” na miejscu starego pliku.",
     kWriteError},
    {ErrorCode::FolderNotSynced, kWarning,
     "„{path}” jest zapisany, ale nie wiem, czy jego folder przetrwa zanik zasilania.",
     kWriteError},

    {ErrorCode::SequenceCannotOpen, kWarning, "{where}nie mogę otworzyć pliku sekwencji", nullptr},
    {ErrorCode::SequenceCannotRead, kWarning, "{where}błąd podczas odczytu pliku sekwencji",
     nullptr},
    {ErrorCode::SequenceLineNotUtf8, kWarning, "{where}wiersz nie jest poprawnym tekstem UTF-8",
     nullptr},
    {ErrorCode::SequenceBadDuration, kWarning,
     "{where}nieprawidłowy czas „{text}”: oczekiwano m:ss albo h:mm:ss", nullptr},
    {ErrorCode::SequenceNoProgramme, kWarning, "{where}brak nazwy programu po czasie", nullptr},
    {ErrorCode::SequenceNoProgrammeAfterArrow, kWarning, "{where}brak nazwy programu po „->”",
     nullptr},
    {ErrorCode::SequenceNoClosingQuote, kWarning, "{where}brak zamykającego cudzysłowu", nullptr},
    {ErrorCode::SequenceEmptyName, kWarning, "{where}pusta nazwa programu", nullptr},
    {ErrorCode::SequenceUnexpectedText, kWarning,
     "{where}nieoczekiwany tekst „{text}” (nazwę ze spacjami trzeba ująć w cudzysłów)", nullptr},
    {ErrorCode::SequenceTooLong, kWarning, "{where}sekwencja trwa dłużej niż {number} minut",
     nullptr},
    {ErrorCode::SequenceNoSteps, kWarning, "{where}sekwencja nie zawiera żadnego kroku", nullptr},
    {ErrorCode::SequenceZeroLength, kWarning, "{where}łączny czas sekwencji wynosi zero", nullptr},
    {ErrorCode::SequenceProgrammeCannotOpen, kWarning, "{where}nie mogę otworzyć programu „{text}”",
     nullptr},
    {ErrorCode::SequenceProgrammeNotSylmor, kWarning,
     "{where}„{text}” nie jest plikiem programu Sylmor", nullptr},
    {ErrorCode::SequenceProgrammeUnreadable, kWarning,
     "{where}błąd podczas odczytu programu „{text}”", nullptr},

    {ErrorCode::UnknownFormat, kHow,
     "Nie znam formatu dźwięku o takim rozszerzeniu !\nWybierz jedno z listy typów plików, np. "
     ".wav albo .flac.",
     nullptr},
    {ErrorCode::TooLongForFormat, kHow,
     "Plik byłby dłuższy niż 4 GiB, na ile pozwala ten format; wybierz .w64, .rf64 lub .flac.",
     nullptr},
    {ErrorCode::QualityNotTaken, kHow, "Format {text} nie ma ustawienia jakości.", nullptr},
    {ErrorCode::QualityRefused, kWarning,
     "Biblioteka dźwięku nie przyjmuje tej jakości dla {text}.", nullptr},
    {ErrorCode::NoConstantBitRate, kWarning,
     "Biblioteka dźwięku nie zapisze {text} ze stałą przepływnością.", nullptr},
    {ErrorCode::CannotResample, kWarning, "Nie mogę przeliczyć dźwięku na {number} Hz.", nullptr},
    {ErrorCode::NoResampler, kWarning, "Ta wersja programu nie przelicza dźwięku na {number} Hz.",
     nullptr},
    {ErrorCode::ResamplingFailed, kWarning, "Przeliczanie dźwięku na inną częstotliwość zawiodło.",
     nullptr},
    {ErrorCode::FormatRefused, kWarning, "Nie mogę zapisać „{path}” w tym formacie.", nullptr},
    {ErrorCode::EncoderFailed, kWarning, "Koder dźwięku nie zapisał „{path}”.", nullptr},
    {ErrorCode::CannotFinish, kWarning, "Nie mogę dokończyć pliku „{path}”.", nullptr},

    {ErrorCode::NoMemoryForTables, "Błąd !!!", "Brak pamięci na sample !!!", nullptr},
    {ErrorCode::SoundEndedEarly, kWarning, "Dźwięk skończył się po {number} z {total} próbek.",
     nullptr},

    {ErrorCode::OutputIsTerminal, kHow, "Standardowe wyjście jest terminalem.", nullptr},
    {ErrorCode::OutputClosed, kWarning, "Standardowe wyjście zostało zamknięte.", nullptr},
    {ErrorCode::NoPipeToTry, kWarning,
     "Nie mogę sprawdzić, czy format {text} da się wysłać na standardowe wyjście.", nullptr},
    {ErrorCode::OutputRefused, kWarning, "Formatu {text} nie da się wysłać na standardowe wyjście.",
     nullptr},
    {ErrorCode::NoMemoryForEncoder, "Błąd !!!", "Brak pamięci na koder {text} !!!", nullptr},
    {ErrorCode::EncoderNotStarted, kWarning, "Nie mogę uruchomić kodera {text}.", nullptr},
    {ErrorCode::CannotWriteOutput, kWarning, "Nie mogę pisać na standardowe wyjście.", nullptr},
    {ErrorCode::CannotFinishOutput, kWarning, "Nie mogę dokończyć standardowego wyjścia.", nullptr},
};

// The system's reasons a user can do something about, to open the sentence.
const char* Reason(const std::error_code& system)
{
    // A zero error_code means that the system gave no cause, so the sentence stands without one.
    if (!system)
        return nullptr;
    // Conditions rather than raw error numbers: comparing an error_code with a std::errc goes
    // through the code's category, so a platform's own number matches when it maps to that
    // condition. Two conditions share "Brak uprawnień" because the user sees both as the same lack
    // of permission.
    static const struct {
        std::errc condition;
        const char* text;
    } kReasons[] = {
        {std::errc::no_space_on_device, "Brak miejsca na dysku"},
        {std::errc::permission_denied, "Brak uprawnień"},
        {std::errc::operation_not_permitted, "Brak uprawnień"},
        {std::errc::read_only_file_system, "Dysk jest tylko do odczytu"},
        {std::errc::no_such_file_or_directory, "Nie ma takiego pliku ani folderu"},
        {std::errc::file_too_large, "Plik jest za duży dla tego dysku"},
        {std::errc::filename_too_long, "Nazwa jest za długa"},
        {std::errc::io_error, "Błąd wejścia-wyjścia"},
    };
    for (const auto& reason : kReasons)
        if (system == reason.condition)
            return reason.text;
    // A cause outside the list is dropped, and the caller then shows the sentence alone.
    return nullptr;
}

std::string Where(const Error& error)
{
    if (error.line == 0)
        return error.path + ": ";
    return error.path + ":" + std::to_string(error.line) + ": ";
}

// Copies the pattern and replaces the names in braces in one pass. Inserted values go straight to
// the output and are not scanned again, so a file called {text}.syl keeps its name as it is.
// Working byte by byte does not harm the Polish letters, since no byte of a multi-byte UTF-8
// character equals a brace.
std::string Expand(const char* pattern, const Error& error)
{
    std::string out;
    for (const char* p = pattern; *p;) {
        if (*p != '{') {
            out += *p++;
            continue;
        }
        const char* close = p;
        // Stops at the terminating zero as well, so a brace left open does not run past the end of
        // the pattern.
        while (*close && *close != '}')
            ++close;
        const std::string name(p + 1, close);
        if (name == "path")
            out += error.path;
        else if (name == "where")
            out += Where(error);
        else if (name == "text")
            out += error.text;
        else if (name == "number")
            out += std::to_string(error.number);
        else if (name == "total")
            out += std::to_string(error.total);
        else
            out += name;
        // Steps over the closing brace; where there is none, p stays on the terminating zero and
        // the outer loop ends.
        p = *close ? close + 1 : close;
    }
    return out;
}

}  // namespace

// A plain scan, which is enough for a table read only when a message is due. If two rows had the
// same code, the earlier would win. The pointer refers to the static table, so the caller neither
// frees it nor has to copy the row.
const ErrorTextEntry* FindErrorText(ErrorCode code)
{
    for (const ErrorTextEntry& entry : kTable)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

WindowMessage MessageFor(const Error& error)
{
    const ErrorTextEntry* entry = FindErrorText(error.code);
    // No row means either Ok, which gives an empty text and caption, or a code absent from the
    // table, which still gets a general message so that a failure is not shown as an empty box.
    if (!entry)
        return {error.Ok() ? "" : "Wystąpił błąd !!!", error.Ok() ? "" : kWarning};
    std::string text = Expand(entry->text, error);
    // "Brak miejsca na dysku: nie mogę zapisać „x”."
    if (const char* reason = Reason(error.system); reason && !text.empty()) {
        // The sentence now follows a colon, so "Nie mogę" becomes "nie mogę". The range test
        // covers ASCII capitals alone; a text that opens with „ starts with a byte outside it and
        // stays unchanged. The test for an empty text above is what makes text[0] a real
        // character.
        if (text[0] >= 'A' && text[0] <= 'Z')
            text[0] = static_cast<char>(text[0] - 'A' + 'a');
        text = std::string(reason) + ": " + text;
    }
    return {text, entry->caption};
}

WindowMessage FileMessageFor(const Error& error)
{
    const ErrorTextEntry* entry = FindErrorText(error.code);
    // Rows without a short text, and codes without a row, get MessageFor's answer, Ok included.
    // Where there is a short text, the file's name and the system's reason are both left out:
    // CannotWrite for x.syl on a full disk gives just kWriteError.
    if (!entry || !entry->brief)
        return MessageFor(error);
    return {entry->brief, entry->caption};
}

// Keeps the text of MessageFor, reason included, below the heading and a blank line, but not its
// caption: TooLongForFormat has kHow in its row and is shown here under kWarning. Call it for real
// failures, as an Ok error would still produce the heading.
WindowMessage ExportFailureFor(const Error& error)
{
    return {"Nie udało się wyeksportować dźwięku !!!\n\n" + MessageFor(error).text, kWarning};
}

}  // namespace sylmor
