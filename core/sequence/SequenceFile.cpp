// SPDX-License-Identifier: GPL-3.0-or-later
#include "sequence/SequenceFile.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sylmor {

namespace {

constexpr std::int64_t kMaxSeconds = kMaxSequenceMinutes * 60;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Names travel through the program as UTF-8.
std::filesystem::path PathFromUtf8(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Programme names become paths, and a path from bytes that are not UTF-8
// cannot be formed everywhere; such a line is refused as a whole.
bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= text.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        static const std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// m:ss or h:mm:ss into seconds; false for anything else.
bool ParseDuration(std::string_view token, std::int64_t& seconds)
{
    // At most three fields; a fourth is refused like any other wrong form.
    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= token.size(); ++i) {
        if (i < token.size() && IsDigit(token[i]))
            continue;
        if (i < token.size() && token[i] != ':')
            return false;
        if (count == 3)
            return false;
        parts[count++] = token.substr(start, i - start);
        start = i + 1;
    }
    if (count != 2 && count != 3)
        return false;
    // The leading field may have any number of digits; longer than the
    // longest sequence it is refused later, so more than seven say nothing new.
    if (parts[0].empty() || parts[0].size() > 7)
        return false;
    std::int64_t value = 0;
    for (char c : parts[0])
        value = value * 10 + (c - '0');
    for (std::size_t k = 1; k < count; ++k) {
        if (parts[k].size() != 2)
            return false;
        const int field = (parts[k][0] - '0') * 10 + (parts[k][1] - '0');
        if (field > 59)
            return false;
        value = value * 60 + field;
    }
    seconds = value;
    return true;
}

// Views into the line: a million lines are read without a copy of each.
struct LineParser {
    explicit LineParser(std::string_view line) : text(line) {}

    std::string_view text;
    std::size_t at = 0;
    ErrorCode error = ErrorCode::Ok;

    void SkipSpace()
    {
        while (at < text.size() && IsSpace(text[at]))
            ++at;
    }
    bool AtEnd() const { return at >= text.size() || text[at] == '#'; }
    bool AtArrow() const { return text.compare(at, 2, "->") == 0; }

    std::string_view Word()
    {
        const std::size_t start = at;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '#')
            ++at;
        return text.substr(start, at - start);
    }

    // A name in quotes, or one running up to a space, a comment or an arrow.
    // Empty with `error` set when there is none.
    std::string_view Name(ErrorCode missing)
    {
        if (AtEnd() || AtArrow()) {
            error = missing;
            return {};
        }
        if (text[at] == '"') {
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos) {
                error = ErrorCode::SequenceNoClosingQuote;
                return {};
            }
            std::string_view name = text.substr(at + 1, close - at - 1);
            at = close + 1;
            if (name.empty())
                error = ErrorCode::SequenceEmptyName;
            return name;
        }
        const std::size_t start = at;
        while (at < text.size() && !IsSpace(text[at]) && text[at] != '#' && !AtArrow())
            ++at;
        return text.substr(start, at - start);
    }

    std::string Rest() const
    {
        std::size_t end = text.find('#', at);
        if (end == std::string_view::npos)
            end = text.size();
        while (end > at && IsSpace(text[end - 1]))
            --end;
        return std::string(text.substr(at, end - at));
    }
};

ErrorCode ProgrammeFailure(const Error& error)
{
    if (IsUnopened(error))
        return ErrorCode::SequenceProgrammeCannotOpen;
    if (error.code == ErrorCode::BadFile)
        return ErrorCode::SequenceProgrammeNotSylmor;
    return ErrorCode::SequenceProgrammeUnreadable;
}

// The whole stream, read in large pieces rather than a character at a time.
std::string ReadAll(std::istream& in)
{
    std::string content;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
    return content;
}

}  // namespace

Error ReadSequence(std::istream& in, const std::string& utf8Path, const ProgrammeReader& read,
                   Sequence& out)
{
    auto fail = [&](int line, ErrorCode code, std::string_view text = {}) {
        Error error = Error::Of(code, utf8Path);
        error.line = line;
        error.text = std::string(text);
        if (code == ErrorCode::SequenceTooLong)
            error.number = kMaxSequenceMinutes;
        return error;
    };

    std::string content = ReadAll(in);
    if (in.bad())
        return fail(0, ErrorCode::SequenceCannotRead);
    // A byte-order mark, as some editors on Windows write one.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0)
        content.erase(0, 3);

    const std::filesystem::path folder = PathFromUtf8(utf8Path).parent_path();
    // A name written with '/' names the same file on Windows; it is passed on
    // with the system's own separator, as every other path there is.
    auto load = [&](const std::string& name, ProgrammeRecord& record) {
        return read(Utf8FromPath((folder / PathFromUtf8(name)).make_preferred()), record);
    };

    Sequence sequence;
    // Each name is read once, at its first step; later steps take its index.
    std::unordered_map<std::string, std::uint32_t> known;
    std::string key;
    auto programme = [&](std::string_view name, std::uint32_t& index) -> Error {
        key.assign(name);
        if (const auto found = known.find(key); found != known.end()) {
            index = found->second;
            return {};
        }
        ProgrammeRecord record;
        if (Error error = load(key, record); !error.Ok())
            return error;
        index = static_cast<std::uint32_t>(sequence.programmes.size());
        sequence.programmes.push_back(record);
        known.emplace(key, index);
        return {};
    };
    // Room for a step a line, so that the table of a long sequence is not
    // copied as it grows; but no more than one per 20 bytes, so that a file
    // of empty lines asks for little more than its own size.
    const auto lines = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
    sequence.steps.reserve(std::min(lines + 1, content.size() / 20 + 1));

    std::int64_t seconds = 0;
    int line = 0;
    const std::string_view all(content);
    std::size_t next = 0;
    // As getline splits: a last line without its '\n' counts, an empty one not.
    while (next < all.size()) {
        std::size_t end = all.find('\n', next);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view text = all.substr(next, end - next);
        next = end + 1;
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (!IsUtf8(text))
            return fail(line, ErrorCode::SequenceLineNotUtf8);

        LineParser parser(text);
        parser.SkipSpace();
        if (parser.AtEnd())
            continue;
        const std::string_view duration = parser.Word();
        std::int64_t stepSeconds = 0;
        if (!ParseDuration(duration, stepSeconds))
            return fail(line, ErrorCode::SequenceBadDuration, duration);
        parser.SkipSpace();
        const std::string_view first = parser.Name(ErrorCode::SequenceNoProgramme);
        if (parser.error != ErrorCode::Ok)
            return fail(line, parser.error);
        parser.SkipSpace();
        std::string_view second;
        const bool glide = parser.AtArrow();
        if (glide) {
            parser.at += 2;
            parser.SkipSpace();
            second = parser.Name(ErrorCode::SequenceNoProgrammeAfterArrow);
            if (parser.error != ErrorCode::Ok)
                return fail(line, parser.error);
            parser.SkipSpace();
        }
        if (!parser.AtEnd())
            return fail(line, ErrorCode::SequenceUnexpectedText, parser.Rest());

        seconds += stepSeconds;
        if (seconds > kMaxSeconds)
            return fail(line, ErrorCode::SequenceTooLong);

        SequenceStep step;
        step.frames = stepSeconds * kSampleRate;
        step.glide = glide;
        step.line = line;
        if (const Error error = programme(first, step.from); !error.Ok())
            return fail(line, ProgrammeFailure(error), first);
        step.to = step.from;
        if (glide) {
            if (const Error error = programme(second, step.to); !error.Ok())
                return fail(line, ProgrammeFailure(error), second);
        }
        sequence.steps.push_back(step);
    }
    const int last = line > 0 ? line : 1;
    if (sequence.steps.empty())
        return fail(last, ErrorCode::SequenceNoSteps);
    if (seconds == 0)
        return fail(last, ErrorCode::SequenceZeroLength);
    // Comment lines were counted as steps above.
    if (sequence.steps.capacity() > 2 * sequence.steps.size())
        sequence.steps.shrink_to_fit();
    out = std::move(sequence);
    return {};
}

}  // namespace sylmor
