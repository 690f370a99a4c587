#pragma once
// Numbers in the text files of the equaliser, independent of the locale.
// Other programs write them as their user's locale does: a decimal comma or
// point, and a thousands separator that is the other mark, a no-break or a
// thin space (UTF-8, or byte 0xA0 of a Latin-1 file). Which mark is the
// decimal one is a property of the file, decided from all its numbers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eq {

enum class DecimalMark { kUnknown, kPoint, kComma };

// What one number's text tells of its decimal mark: "85,16" and "1.000,5"
// a comma, "85.16" and "1,000.49" a point; "1,000" and "20.000" nothing.
DecimalMark DecimalMarkOf(std::string_view number);

// The mark most of the numbers tell; `fallback` when none tells.
DecimalMark DecimalMarkOfAll(const std::vector<std::string>& numbers, DecimalMark fallback);

// A number with, before its decimal mark, thousands separators in groups of
// three; a sign may lead. The mark is the number's own when its text tells,
// else the file's (a point when unknown). Nothing when it is not a number.
std::optional<double> ReadNumber(std::string_view token, DecimalMark decimal);

// True when the token starts like a number: a sign, a digit or a mark.
bool StartsLikeANumber(std::string_view token);

// Fixed-point text with the given number of decimals; a magnitude that
// would need more than a line (1e308) in exponent form.
std::string FormatFixed(double v, int decimals);

// Fixed-point text with at most the given decimals, trailing zeros dropped.
std::string FormatShort(double v, int decimals);

// A value as read from a file: at most the given decimals, trailing zeros
// dropped, and one that would show as 0 (1e-9) or fill a line (1e308) in
// exponent form.
std::string FormatRead(double v, int decimals);

// The text with control characters written as escapes ("\x1b", "\a") and
// bytes that are not UTF-8 as "\xNN", safe to print on a terminal.
std::string EscapedText(std::string_view text);

}  // namespace eq
