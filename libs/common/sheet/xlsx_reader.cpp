// .xlsx: a zip of XML parts, read with libzip and expat.  Only what the
// first sheet's cell texts need: the workbook's sheet list and relations,
// the shared strings and the sheet itself.
//
// Parts are unpacked in chunks straight into the XML parser, never whole,
// and every count is checked as it grows (sheet/limits.h): the file's own
// claims about sizes are not trusted.
#include "sheet/limits.h"
#include "sheet/reader_formats.h"
#include "util/text.h"

#include <expat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace rw::sheet::detail {

namespace {

// libzip's zip_discard frees the archive without writing anything back, which is all a read-only
// archive needs.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// Drops a namespace prefix by keeping what follows the last colon, so "x:sheet" gives "sheet" and
// a name with no colon comes back whole.
std::string localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Expat passes attributes as a null-terminated array of name and value pairs, so names sit at even
// indexes. Matching by local name lets "r:id" answer for "id". Returns the first match, or nullptr
// when the element has no such attribute.
const char* attribute(const char** attrs, const char* wanted)
{
    for (int i = 0; attrs[i]; i += 2)
        if (localName(attrs[i]) == wanted)
            return attrs[i + 1];
    return nullptr;
}

// Element callbacks for one part.  A callback that finds a limit broken
// calls refuse(); parsing stops there and the part is refused.
class XmlPart {
public:
    // Each handler receives element names with their prefix already stripped. A handler left unset
    // is simply skipped.
    std::function<void(const std::string&, const char**)> start;
    std::function<void(const std::string&)> end;
    std::function<void(const char*, int)> text;

    // Only the first reason is kept, so a later refusal cannot overwrite the message. The parser
    // is stopped only while one exists, that is, between begin() and close().
    void refuse(std::string why)
    {
        if (m_refusal.empty())
            m_refusal = std::move(why);
        if (m_parser)
            XML_StopParser(m_parser, XML_FALSE);
    }
    const std::string& refusal() const { return m_refusal; }

    // Feeds the part in chunks; false on malformed XML or a refusal.
    bool begin();
    bool feed(const char* data, size_t size, bool last);
    void close();

private:
    XML_Parser m_parser = nullptr;
    std::string m_refusal;
};

// The part registers itself as expat's user data, so the captureless lambdas below can reach the
// std::function members. The part must therefore stay at one address from begin() until close().
bool XmlPart::begin()
{
    m_parser = XML_ParserCreate(nullptr);
    if (!m_parser)
        return false;
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(
        m_parser,
        [](void* data, const char* name, const char** attrs) {
            auto* part = static_cast<XmlPart*>(data);
            if (part->start)
                part->start(localName(name), attrs);
        },
        [](void* data, const char* name) {
            auto* part = static_cast<XmlPart*>(data);
            if (part->end)
                part->end(localName(name));
        });
    XML_SetCharacterDataHandler(m_parser, [](void* data, const char* s, int len) {
        auto* part = static_cast<XmlPart*>(data);
        if (part->text)
            part->text(s, len);
    });
    // Office parts never declare a document type; one that does is out to
    // expand entities, not to hold a sheet.
    XML_SetStartDoctypeDeclHandler(m_parser, [](void* data, const char*, const char*, const char*, int) {
        static_cast<XmlPart*>(data)->refuse("the workbook is damaged");
    });
    return true;
}

// Once a refusal is recorded, no further data reaches expat. A chunk that parses cleanly still
// fails if one of its handlers refused it.
bool XmlPart::feed(const char* data, size_t size, bool last)
{
    if (!m_refusal.empty())
        return false;
    // The chunk size is at most the 65536-byte buffer in parsePart, so it fits the int that expat
    // takes.
    return XML_Parse(m_parser, data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK &&
           m_refusal.empty();
}

// Resetting the pointer makes a second call, or a call after a failed begin(), do nothing.
void XmlPart::close()
{
    if (m_parser)
        XML_ParserFree(m_parser);
    m_parser = nullptr;
}

// Missing means the member could not be found or opened, and no error text is set for it. Failed
// always comes with an error message.
enum class PartRead { Done, Missing, Failed };

// Unpacks one member in chunks into the parser, refusing it once it
// unpacks beyond the member limits.
PartRead parsePart(zip_t* archive, const std::string& name, XmlPart& part, std::string& error)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0)
        return PartRead::Missing;
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (!file)
        return PartRead::Missing;
    // Closer releases the member and frees the parser on every return after zip_fopen succeeds,
    // including when begin() fails.
    struct Closer {
        zip_file_t* f;
        XmlPart& p;
        ~Closer()
        {
            zip_fclose(f);
            p.close();
        }
    } closer{file, part};
    if (!part.begin()) {
        error = "cannot read the workbook";
        return PartRead::Failed;
    }
    // When libzip does not report the compressed size, packed stays 0. The ratio test then refuses
    // the member as soon as it unpacks beyond kRatioFloorBytes.
    const std::uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    std::uint64_t unpacked = 0;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            error = "the workbook is damaged";
            return PartRead::Failed;
        }
        // The running total is checked before the chunk is fed, so a chunk that breaks a limit
        // never reaches the parser.
        unpacked += static_cast<std::uint64_t>(got);
        if (unpacked > limits::kMemberBytes ||
            (unpacked > limits::kRatioFloorBytes && unpacked > packed * limits::kUnpackRatio)) {
            error = "the workbook unpacks to far more than a list holds";
            return PartRead::Failed;
        }
        // A read of zero bytes marks the end of the member. Feeding it with last set lets expat
        // report elements that were never closed.
        if (!part.feed(buffer, static_cast<size_t>(got), got == 0)) {
            error = part.refusal().empty() ? "the workbook is damaged" : part.refusal();
            return PartRead::Failed;
        }
        if (got == 0)
            return PartRead::Done;
    }
}

// Appends character data to a text being collected, refusing a text longer
// than a cell can hold.
void collect(std::string& into, size_t& characters, const char* s, int len, XmlPart& part)
{
    // Expat may split one text across several callbacks. The caller's running total therefore
    // spans all of them, and a piece that crosses the limit is not appended.
    const std::string_view piece(s, static_cast<size_t>(len));
    characters += characterCount(piece);
    if (characters > limits::kCellCharacters) {
        part.refuse("a cell holds more than " + std::to_string(limits::kCellCharacters) + " characters");
        return;
    }
    into.append(piece);
}

// "xl/worksheets/sheet1.xml" for the first sheet listed by the workbook.
std::optional<std::string> firstSheetPart(zip_t* archive, std::string& error)
{
    // Only the id of the first sheet element is kept. If the workbook member is missing, no error
    // is set by parsePart, so the message falls back to "lists no sheet".
    std::string relationId;
    XmlPart workbook;
    workbook.start = [&](const std::string& name, const char** attrs) {
        if (name == "sheet" && relationId.empty())
            if (const char* id = attribute(attrs, "id"))
                relationId = id;
    };
    if (parsePart(archive, "xl/workbook.xml", workbook, error) != PartRead::Done) {
        if (error.empty())
            error = "the workbook lists no sheet";
        return std::nullopt;
    }

    std::string target;
    XmlPart rels;
    // Attributes are looked up before the name is checked. A target is taken only from a
    // Relationship whose Id matches and whose Target is shorter than 1024 characters.
    rels.start = [&](const std::string& name, const char** attrs) {
        const char* id = attribute(attrs, "Id");
        const char* to = attribute(attrs, "Target");
        if (name == "Relationship" && id && to && relationId == id && characterCount(to) < 1024)
            target = to;
    };
    // Errors here go to a separate string, so a missing or broken relations part does not stop the
    // read. A failed parse may already have set a target part-way, so it is cleared.
    std::string relsError;
    if (parsePart(archive, "xl/_rels/workbook.xml.rels", rels, relsError) == PartRead::Failed)
        target.clear();
    // Targets are resolved against "xl/". For example, "worksheets/sheet2.xml" becomes
    // "xl/worksheets/sheet2.xml", and "/xl/worksheets/sheet2.xml" loses its leading slash.
    if (target.empty())
        return std::string("xl/worksheets/sheet1.xml");
    if (target.front() == '/')
        return target.substr(1);
    return "xl/" + target;
}

// Each si element starts a new entry, and every t inside it is appended to that entry, so
// rich-text runs join into one string. Text inside rPh phonetic runs is skipped through a nesting
// counter. A missing part leaves the list empty and still succeeds.
bool sharedStrings(zip_t* archive, std::vector<std::string>& strings, std::string& error)
{
    int phonetic = 0;
    bool inText = false;
    size_t characters = 0, bytes = 0;
    XmlPart part;
    part.start = [&](const std::string& name, const char**) {
        if (name == "si") {
            if (strings.size() >= limits::kCells) {
                part.refuse("the workbook holds more than " + std::to_string(limits::kCells) + " texts");
                return;
            }
            // The byte total grows by the previous entry's size each time a new entry starts.
            if (!strings.empty())
                bytes += strings.back().size();
            if (bytes > limits::kTextBytes) {
                part.refuse("the workbook holds more text than a list can");
                return;
            }
            strings.emplace_back();
            // The character count restarts for each entry, so the cell limit applies to each text
            // on its own.
            characters = 0;
        } else if (name == "rPh") {
            ++phonetic;
        } else if (name == "t") {
            inText = true;
        }
    };
    part.end = [&](const std::string& name) {
        if (name == "rPh")
            --phonetic;
        else if (name == "t")
            inText = false;
    };
    part.text = [&](const char* s, int len) {
        if (inText && phonetic == 0 && !strings.empty())
            collect(strings.back(), characters, s, len, part);
    };
    return parsePart(archive, "xl/sharedStrings.xml", part, error) != PartRead::Failed;
}

// "BC12" -> column 54 (0-based) and row 11; false when malformed.
bool cellReference(const char* ref, size_t& row, size_t& col)
{
    // Letters form a base-26 number with no zero digit. For "BC12": B gives 2, then 2*26+3 = 55,
    // so the column is 54 and the row is 11. At most four letters and eight digits are accepted.
    // Lower case, '$', trailing characters, a missing part or row 0 all give false.
    size_t c = 0, r = 0;
    const char* p = ref;
    int letters = 0;
    for (; *p >= 'A' && *p <= 'Z'; ++p, ++letters) {
        c = c * 26 + static_cast<size_t>(*p - 'A' + 1);
        if (letters > 3)
            return false;
    }
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        r = r * 10 + static_cast<size_t>(*p - '0');
        if (digits > 7)
            return false;
    }
    if (*p || letters == 0 || digits == 0 || r == 0)
        return false;
    row = r - 1;
    col = c - 1;
    return true;
}

} // namespace

// The function opens the archive, resolves the first sheet's part and loads the shared strings. It
// then streams the sheet, and each closed c element adds its text to the table.
bool readXlsx(const std::string& path, Table& table, std::string& error)
{
    int code = 0;
    Zip archive(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        error = "not a readable .xlsx workbook";
        return false;
    }
    const auto sheetName = firstSheetPart(archive.get(), error);
    if (!sheetName)
        return false;
    std::vector<std::string> strings;
    if (!sharedStrings(archive.get(), strings, error))
        return false;

    // These track the position given to rows and cells that carry no r attribute.
    size_t row = 0, nextCol = 0;
    bool rowSeen = false;
    struct Current {
        bool open = false;
        size_t row = 0, col = 0;
        std::string type, value, inlineText;
        size_t characters = 0;
        bool inValue = false, inInline = false;
    } cell;

    XmlPart sheet;
    sheet.start = [&](const std::string& name, const char** attrs) {
        if (name == "row") {
            const char* r = attribute(attrs, "r");
            // strtoul turns the row's 1-based r into a 0-based index. Without r, a row follows the
            // previous one, and the first row is 0.
            row = r ? static_cast<size_t>(std::strtoul(r, nullptr, 10)) - 1 : (rowSeen ? row + 1 : 0);
            rowSeen = true;
            nextCol = 0;
        } else if (name == "c") {
            // Each cell starts fresh at the current row, just right of the previous cell. A
            // well-formed r attribute overrides that position. Type strings of 16 bytes or more
            // are ignored.
            cell = Current{};
            cell.open = true;
            cell.row = row;
            cell.col = nextCol;
            if (const char* ref = attribute(attrs, "r")) {
                size_t r = 0, c = 0;
                if (cellReference(ref, r, c)) {
                    cell.row = r;
                    cell.col = c;
                }
            }
            if (const char* type = attribute(attrs, "t"); type && std::strlen(type) < 16)
                cell.type = type;
        } else if (cell.open && name == "v") {
            cell.inValue = true;
        } else if (cell.open && name == "is") {
            cell.inInline = true;
        }
    };
    sheet.text = [&](const char* s, int len) {
        if (cell.inValue)
            collect(cell.value, cell.characters, s, len, sheet);
        else if (cell.inInline)
            collect(cell.inlineText, cell.characters, s, len, sheet);
    };
    sheet.end = [&](const std::string& name) {
        if (name == "v") {
            cell.inValue = false;
        } else if (name == "is") {
            cell.inInline = false;
        } else if (name == "c" && cell.open) {
            std::string text;
            // For a shared-string cell, an index that is not numeric or lies past the list leaves
            // the text empty.
            if (cell.type == "s") {
                char* end = nullptr;
                const unsigned long index = std::strtoul(cell.value.c_str(), &end, 10);
                if (end != cell.value.c_str() && index < strings.size())
                    text = strings[index];
            } else if (cell.type == "inlineStr") {
                text = std::move(cell.inlineText);
            } else if (cell.type == "str" || cell.type == "e") {
                text = std::move(cell.value);
            } else if (cell.type == "b") {
                text = cell.value == "1" ? "TRUE" : "FALSE";
            } else if (!cell.value.empty()) {
                char* end = nullptr;
                const double number = std::strtod(cell.value.c_str(), &end);
                text = end && *end == '\0' ? numberText(number) : cell.value;
            }
            std::string why;
            // Empty texts are not added. If the table refuses a cell, its reason stops the parse.
            if (!text.empty() && !table.add(cell.row, cell.col, text, why))
                sheet.refuse(why);
            // Advancing from this cell's column, even when r set it, places the next cell without
            // r to its right.
            nextCol = cell.col + 1;
            cell.open = false;
        }
    };
    switch (parsePart(archive.get(), *sheetName, sheet, error)) {
    case PartRead::Done:
        return true;
    // The workbook named this part, so its absence counts as damage rather than an empty sheet.
    case PartRead::Missing:
        error = "the workbook is damaged";
        return false;
    case PartRead::Failed:
        return false;
    }
    return false;
}

} // namespace rw::sheet::detail
