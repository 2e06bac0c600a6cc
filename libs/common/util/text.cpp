/*
 * Validates, measures, trims and parses UTF-8 text that crosses the library boundary. isValidUtf8
 * underlies the other checks: cleanName and looksBlank decode code points with codePointAt only
 * after it has accepted the text, and isName, used by acceptable and cleanName, pairs it with
 * characterCount. The parsers trim ASCII blanks first and then accept digits only, so anything
 * else yields no value.
 */
#include "util/text.h"

#include <charconv>
#include <utility>
#include <vector>

namespace rw {

namespace {
// Bytes from 0x80 up never count as blank, so trimming cannot cut into a multi-byte character; NUL
// and every other C0 control count as blank.
bool isBlank(unsigned char c) { return c <= ' ' || c == 0x7f; }
}

bool isValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Lead byte: length and the range the second byte must fall in, so
        // that overlong forms, surrogates and values past U+10FFFF fail.
        size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            // C0 and C1 (always overlong), F5 to FF, and a stray continuation byte 80 to BF all
            // end up here.
            return false;
        }
        // The length check comes before reading p[1], so a lead byte at the end of the text fails
        // instead of reading past it. Example: E0 80 80 fails because E0 needs a second byte of at
        // least A0, which rules out the overlong three-byte form.
        if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high)
            return false;
        for (size_t i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    return true;
}

size_t characterCount(std::string_view utf8)
{
    size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Stops at the first argument that fails; with both lists empty the answer is true.
bool acceptable(std::initializer_list<std::string_view> names, std::initializer_list<std::string_view> longTexts)
{
    for (const std::string_view name : names)
        if (!isName(name))
            return false;
    for (const std::string_view text : longTexts)
        if (!isLongText(text))
            return false;
    return true;
}

std::string trimmed(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}

namespace {

// The code point at `at` of valid UTF-8, and how many bytes it takes.
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t at)
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return {c, 1};
    // Only valid UTF-8 may reach here: the length comes from the lead byte unchecked, and the
    // continuation bytes are read without bounds checks.
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t point = c & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i)
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {point, length};
}

// White space (Unicode's) and the zero-width characters that look like
// nothing: what a name may not begin or end with.
bool looksEmpty(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200D) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// Control characters (C0, DEL, C1) and line breaks: nowhere in a name.
bool breaksAName(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

} // namespace

std::optional<std::string> cleanName(std::string_view text)
{
    if (!isValidUtf8(text))
        return std::nullopt;
    struct Point {
        char32_t code;
        size_t at, length;
    };
    // Each code point keeps its byte offset and length, so the trimmed ends can be cut back out of
    // the original bytes.
    std::vector<Point> points;
    for (size_t at = 0; at < text.size();) {
        const auto [code, length] = codePointAt(text, at);
        points.push_back({code, at, length});
        at += length;
    }
    size_t first = 0, last = points.size();
    while (first < last && looksEmpty(points[first].code))
        ++first;
    while (last > first && looksEmpty(points[last - 1].code))
        --last;
    // Empty text, or text of nothing but white space and zero-width characters, gives nothing.
    if (first == last)
        return std::nullopt;
    for (size_t i = first; i < last; ++i)
        if (breaksAName(points[i].code))
            return std::nullopt;
    std::string name(text.substr(points[first].at, points[last - 1].at + points[last - 1].length - points[first].at));
    // The length limit is checked on the trimmed name, so blanks around it don't count against
    // kMaxNameLength.
    if (!isName(name))
        return std::nullopt;
    return name;
}

bool cleanNames(std::initializer_list<std::string*> names)
{
    // Every name is cleaned into this vector first and written back only when all passed, so a
    // failure leaves each argument as it was.
    std::vector<std::string> clean;
    for (const std::string* name : names) {
        auto made = cleanName(*name);
        if (!made)
            return false;
        clean.push_back(std::move(*made));
    }
    size_t i = 0;
    for (std::string* name : names)
        *name = std::move(clean[i++]);
    return true;
}

bool looksBlank(std::string_view text)
{
    if (!isValidUtf8(text))
        return false;
    for (size_t at = 0; at < text.size();) {
        const auto [code, length] = codePointAt(text, at);
        if (!looksEmpty(code))
            return false;
        at += length;
    }
    // Empty text counts as blank; invalid UTF-8 never does.
    return true;
}

std::optional<std::int64_t> parseDigits(std::string_view text, std::int64_t largest)
{
    const std::string digits = trimmed(text);
    // At most 18 digits keep value below 10^18, within int64, so the loop cannot overflow; a sign,
    // an inner blank or any other character gives nothing.
    if (digits.empty() || digits.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > largest)
        return std::nullopt;
    return value;
}

int parseKind(std::string_view text)
{
    const std::string kind = trimmed(text);
    // Only the exact texts "1" and "2" after trimming count; "01" or "1.0" give 0.
    return kind == "1" ? 1 : kind == "2" ? 2 : 0;
}

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    const std::string digits = trimmed(text);
    if (digits.empty())
        return std::nullopt;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // std::from_chars takes a leading minus but not a plus, so a plus is skipped here; a lone "+"
    // leaves first == last and gives nothing.
    if (*first == '+')
        ++first;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    // end != last rejects trailing characters such as "12a"; a value outside int64 sets an error
    // and gives nothing.
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

} // namespace rw
