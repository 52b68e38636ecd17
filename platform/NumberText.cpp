// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NumberText.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

namespace sylmor::platform {
namespace {

// Turns numbers into text and back, with a decimal separator held in one process-wide variable
// that affects doubles only. Formatting writes a full stop and then swaps it for the separator.
// Parsing first measures the text against the separator, then swaps it back and lets from_chars
// convert. Both parsers store a result only after every check has passed.
char g_separator = '.';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipLeadingBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

// Length of the longest prefix that has the shape of a decimal number with
// the given separator, or 0 when there is none.
std::size_t NumberLength(std::string_view s, char separator)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    // With the comma selected, "1.5" stops after the 1, so its length is 1.
    if (i < s.size() && s[i] == separator) {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    // Digits on one side are enough: ",5" and "5," both count with a comma, a lone sign or
    // separator does not.
    if (digits == 0)
        return 0;
    // An exponent counts only with digits of its own: "2e+5" has length 4, but "2e" has length 1
    // and ends before the e.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && IsDigit(s[j]))
            ++j, ++expDigits;
        if (expDigits > 0)
            i = j;
    }
    return i;
}

}  // namespace

void SelectPolishLocale() { g_separator = ','; }
void SelectClassicLocale() { g_separator = '.'; }
char DecimalSeparator() { return g_separator; }

std::string FormatDouble(double value)
{
    // to_chars with a precision is printf's %.15g in the C locale.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return {};
    std::string text(buf, end);
    if (g_separator != '.')
        for (char& c : text)
            if (c == '.')
                c = g_separator;
    return text;
}

bool ParseDouble(std::string_view text, double& value)
{
    std::string_view s = SkipLeadingBlanks(text);
    std::size_t n = NumberLength(s, g_separator);
    // Trailing blanks are left over too: "1.5 " measures 3 of 4 characters and is refused, unlike
    // in ParseUInt.
    if (n == 0 || n != s.size())
        return false;
    std::string plain(s);
    // from_chars takes a leading minus but no plus.
    if (plain.front() == '+')
        plain.erase(0, 1);
    for (char& c : plain)
        if (c == g_separator)
            c = '.';
    double parsed = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // Text of the right shape can still fail here: 1e999 is out of range for a double.
    if (ec != std::errc() || end != plain.data() + plain.size())
        return false;
    value = parsed;
    return true;
}

std::string FormatUInt(UINT value) { return std::to_string(value); }

bool ParseUInt(std::string_view text, UINT& value)
{
    std::string_view s = SkipLeadingBlanks(text);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    if (s.empty())
        return false;
    for (char c : s)
        if (!IsDigit(c))
            return false;
    UINT parsed = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // 4294967296 is all digits but one more than a UINT holds; from_chars reports it.
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    value = parsed;
    return true;
}

}  // namespace sylmor::platform
