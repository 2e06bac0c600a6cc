#include "util/text.h"

#include <charconv>

namespace rw {

namespace {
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
            return false;
        }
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

std::optional<std::int64_t> parseDigits(std::string_view text, std::int64_t largest)
{
    const std::string digits = trimmed(text);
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
    return kind == "1" ? 1 : kind == "2" ? 2 : 0;
}

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    const std::string digits = trimmed(text);
    if (digits.empty())
        return std::nullopt;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (*first == '+')
        ++first;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

} // namespace rw
