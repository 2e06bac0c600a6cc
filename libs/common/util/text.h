// Small text helpers shared by the libraries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace rw {

// A C argument as text; a null pointer reads as empty.
inline std::string arg(const char* text) { return text ? std::string(text) : std::string(); }

// Texts that cross the library boundary: valid UTF-8, names (departments,
// posts, people, dimensions, templates, projects...) at most kMaxNameLength
// characters, longer texts (duties, remarks, definitions) at most
// kMaxTextLength.  A library refuses an argument that breaks this.
inline constexpr size_t kMaxNameLength = 255;
inline constexpr size_t kMaxTextLength = 32'767;

bool isValidUtf8(std::string_view text);
// Characters (code points) of UTF-8 text.
size_t characterCount(std::string_view utf8);
inline bool isName(std::string_view text) { return isValidUtf8(text) && characterCount(text) <= kMaxNameLength; }
inline bool isLongText(std::string_view text)
{
    return isValidUtf8(text) && characterCount(text) <= kMaxTextLength;
}

// An export's text arguments: names and short values (ids, kinds, modes,
// accounts, passwords), then long texts.  True when all of them may cross.
bool acceptable(std::initializer_list<std::string_view> names,
                std::initializer_list<std::string_view> longTexts = {});

// Leading and trailing blanks and control characters removed.
std::string trimmed(std::string_view text);

// The one rule for names (of departments, posts, categories, people,
// dimensions, elements, templates, projects): the text without Unicode
// white space (U+3000 and U+00A0 among it) and zero-width characters at
// either end.  Nothing when nothing is left, when it holds a control
// character or a line break anywhere, or when it is no valid UTF-8 or
// longer than a name may be.
std::optional<std::string> cleanName(std::string_view text);
// Each name made as cleanName() makes it; false, with nothing changed, when
// one breaks the rule.
bool cleanNames(std::initializer_list<std::string*> names);
// Whether the text holds nothing but white space and zero-width characters.
bool looksBlank(std::string_view text);

// A whole decimal integer (surrounding blanks allowed), or nothing.  Ids and
// accounts typed or passed as anything else simply match no row.
std::optional<std::int64_t> parseInteger(std::string_view text);

// A count typed into a digits-only field: digits alone (surrounding blanks
// allowed), at most 'largest'.  Anything else is no number.
std::optional<std::int64_t> parseDigits(std::string_view text, std::int64_t largest);

// The kind of an evaluation: "1" job evaluation, "2" competency assessment
// (surrounding blanks allowed); 0 for anything else.
int parseKind(std::string_view text);

} // namespace rw
