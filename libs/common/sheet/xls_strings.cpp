/*
 * Reads the shared strings of an .xls workbook without libfreexl. CompoundFile opens the
 * container: it checks the header, loads the sector allocation table, then finds the "Workbook" or
 * "Book" stream in the directory and reads it whole, through either the regular sector chain or
 * the 64-byte mini stream. readXlsStrings walks that stream's global records. For a BIFF8
 * workbook, it joins the SST record and its CONTINUE records into one Segments reader, and
 * readStringTable decodes each text to UTF-8. m_cutShort records whether any read ran past the end
 * of the file, which decides between the two failure messages; open must succeed before stream is
 * called.
 */
#include "sheet/xls_strings.h"

#include "sheet/limits.h"
#include "util/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

namespace rw::sheet::detail {

namespace {

const char* const kDamaged = "the workbook is damaged";
const char* const kCutShort = "the workbook is cut short";

// A chain ends at this marker. Any sector number above kLastSectorNumber is refused by readSector,
// so other markers cannot be followed as sectors.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kLastSectorNumber = 0xFFFFFFFA;

// Little-endian: the bytes 0x34 0x12 give 0x1234. The caller must ensure that two bytes exist at
// p.
std::uint16_t u16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t u32(const char* p)
{
    return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16;
}

// The container of an .xls: sectors chained through an allocation table,
// a directory of named streams, and a mini stream for the short ones.
// Every number it holds is checked before it is followed.
class CompoundFile {
public:
    bool open(const std::string& path, std::string& error)
    {
        // If the open fails, m_fd stays negative, so the destructor closes nothing.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (m_fd < 0 || fstat(m_fd, &info) != 0) {
            error = "cannot read the workbook";
            return false;
        }
        // Every later read is bounded against this size, so a damaged offset is caught before
        // pread.
        m_fileSize = static_cast<std::uint64_t>(info.st_size);
        std::string header;
        // A file shorter than 512 bytes fails in readAt and gets this message, not the cut-short
        // one.
        if (!readAt(0, 512, header) || header.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) {
            error = "not a readable .xls workbook";
            return false;
        }
        // Only sector shifts 9 and 12 are accepted, which gives 512- or 4096-byte sectors.
        const unsigned shift = u16(&header[0x1E]);
        if (shift != 9 && shift != 12) {
            error = kDamaged;
            return false;
        }
        m_sectorSize = 1u << shift;
        // From version 4 on, a directory entry's size has a high 32-bit word (see entryAt).
        m_version = u16(&header[0x1A]);
        // Streams smaller than this are read from the mini stream, and larger ones from regular
        // sectors.
        m_miniCutoff = u32(&header[0x38]);
        m_firstDirectory = u32(&header[0x30]);
        m_firstMiniFat = u32(&header[0x3C]);
        if (!readAllocationTable(header)) {
            error = m_cutShort ? kCutShort : kDamaged;
            return false;
        }
        return true;
    }

    // The first stream of one of the names (any case), whole.
    bool stream(const std::vector<std::string>& names, std::string& bytes, std::string& error)
    {
        std::string directory;
        // With a size of UINT64_MAX, chain reads until the end-of-chain marker and only fails on a
        // loop or a bad sector number.
        if (!chain(m_firstDirectory, m_fat, UINT64_MAX, directory)) {
            error = m_cutShort ? kCutShort : kDamaged;
            return false;
        }
        // At least the root entry must be present, because its stream holds the mini stream.
        if (directory.size() < 128) {
            error = kDamaged;
            return false;
        }
        const Entry root = entryAt(directory, 0);
        // The names are tried in order, so "Workbook" wins over a "Book" that comes earlier in the
        // directory.
        for (const std::string& wanted : names)
            for (size_t at = 0; at + 128 <= directory.size(); at += 128) {
                const Entry entry = entryAt(directory, at);
                // Only entries of type 2 are taken.
                if (entry.type != 2 || !sameName(entry.name, wanted))
                    continue;
                // This caps the claimed size before anything is read or allocated for it.
                if (entry.size > m_fileSize) {
                    error = kDamaged;
                    return false;
                }
                const bool read = entry.size < m_miniCutoff ? miniStream(root, entry, bytes)
                                                            : chain(entry.start, m_fat, entry.size, bytes);
                if (!read || bytes.size() != entry.size) {
                    error = m_cutShort ? kCutShort : kDamaged;
                    return false;
                }
                return true;
            }
        error = "not a readable .xls workbook";
        return false;
    }

    ~CompoundFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    struct Entry {
        std::u16string name;
        unsigned type = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    Entry entryAt(const std::string& directory, size_t at) const
    {
        Entry entry;
        // The name length is given in bytes and is capped at the 64-byte name field. Zero units
        // are dropped, so for "Workbook" the 18 bytes give 8 characters.
        const size_t nameBytes = std::min<size_t>(u16(&directory[at + 0x40]), 64);
        for (size_t i = 0; i + 1 < nameBytes; i += 2)
            if (const char16_t c = u16(&directory[at + i]); c != 0)
                entry.name += c;
        entry.type = static_cast<unsigned char>(directory[at + 0x42]);
        entry.start = u32(&directory[at + 0x74]);
        entry.size = u32(&directory[at + 0x78]);
        if (m_version >= 4)
            entry.size |= static_cast<std::uint64_t>(u32(&directory[at + 0x7C])) << 32;
        return entry;
    }

    static bool sameName(const std::u16string& name, const std::string& wanted)
    {
        if (name.size() != wanted.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            // Case is folded for ASCII letters only, so "WORKBOOK" matches "Workbook", while other
            // characters must match exactly. The wanted bytes compare as unsigned char, so
            // non-ASCII bytes can only match units below 256.
            const char16_t c = name[i] >= u'a' && name[i] <= u'z' ? name[i] - 32 : name[i];
            const char w = wanted[i] >= 'a' && wanted[i] <= 'z' ? static_cast<char>(wanted[i] - 32) : wanted[i];
            if (c != static_cast<unsigned char>(w))
                return false;
        }
        return true;
    }

    bool readAt(std::uint64_t offset, size_t length, std::string& into)
    {
        // Written as a subtraction so that offset + length cannot overflow. Only this case sets
        // m_cutShort.
        if (offset > m_fileSize || length > m_fileSize - offset) {
            m_cutShort = true;
            return false;
        }
        // Bytes are appended after what `into` already holds. A failed or short pread restores its
        // old size.
        const size_t before = into.size();
        into.resize(before + length);
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(m_fd, into.data() + before + done, length - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                into.resize(before);
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    bool readSector(std::uint32_t sector, size_t length, std::string& into)
    {
        if (sector > kLastSectorNumber)
            return false;
        // The header fills the first sector-sized slot, so sector n starts at (n + 1) * size. For
        // example, sector 0 starts at 512 with 512-byte sectors and at 4096 with 4096-byte
        // sectors.
        return readAt((static_cast<std::uint64_t>(sector) + 1) * m_sectorSize, length, into);
    }

    // The sectors of the allocation table are named by the header's first
    // 109 entries and then by a chain of sectors of their own.
    bool readAllocationTable(const std::string& header)
    {
        const std::uint32_t fatSectors = u32(&header[0x2C]);
        // A file cannot have more table sectors than it has sectors. This bounds `where` before
        // the header's count is trusted.
        if (fatSectors > m_fileSize / m_sectorSize + 1)
            return false;
        std::vector<std::uint32_t> where;
        for (size_t i = 0; i < 109 && where.size() < fatSectors; ++i)
            where.push_back(u32(&header[0x4C + 4 * i]));
        // More table sector numbers come from a chain of sectors whose last four bytes name the
        // next one. A 512-byte sector therefore gives 127 numbers.
        std::uint32_t next = u32(&header[0x44]);
        const size_t perSector = m_sectorSize / 4 - 1;
        for (std::uint32_t steps = 0; where.size() < fatSectors; ++steps) {
            std::string sector;
            // A chain with more steps than there are sectors to find must loop, so it is refused.
            if (steps > fatSectors || !readSector(next, m_sectorSize, sector))
                return false;
            for (size_t i = 0; i < perSector && where.size() < fatSectors; ++i)
                where.push_back(u32(&sector[4 * i]));
            next = u32(&sector[4 * perSector]);
        }
        std::string table;
        for (std::uint32_t sector : where)
            if (!readSector(sector, m_sectorSize, table))
                return false;
        // Each table sector holds sectorSize / 4 sector numbers, for example 128 for 512-byte
        // sectors.
        m_fat.resize(table.size() / 4);
        for (size_t i = 0; i < m_fat.size(); ++i)
            m_fat[i] = u32(&table[4 * i]);
        return true;
    }

    // Follows a chain of regular sectors, at most `size` bytes of it; a
    // chain that loops, leaves the table or ends early is damage.
    bool chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint64_t size, std::string& into)
    {
        std::uint64_t left = size;
        std::uint32_t sector = start;
        for (size_t steps = 0; left > 0 && sector != kEndOfChain; ++steps) {
            // A chain that loops reaches table.size() steps and fails here. Any other marker, or a
            // number past the table, is refused.
            if (sector >= table.size() || steps >= table.size())
                return false;
            // The last sector is read only as far as the stream's size.
            const size_t length = static_cast<size_t>(std::min<std::uint64_t>(left, m_sectorSize));
            if (!readSector(sector, length, into))
                return false;
            left -= length;
            sector = table[sector];
        }
        // With a real size, a chain that hits end-of-chain before `left` reaches 0 is damaged.
        return size == UINT64_MAX || left == 0;
    }

    // A short stream lives in 64-byte pieces of the root's stream, chained
    // through the mini allocation table.
    bool miniStream(const Entry& root, const Entry& entry, std::string& into)
    {
        std::string mini, tableBytes;
        // The root's chain and the mini table's chain are read whole on each call.
        if (root.size > m_fileSize || !chain(root.start, m_fat, root.size, mini) ||
            !chain(m_firstMiniFat, m_fat, UINT64_MAX, tableBytes))
            return false;
        std::vector<std::uint32_t> table(tableBytes.size() / 4);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = u32(&tableBytes[4 * i]);
        std::uint64_t left = entry.size;
        std::uint32_t piece = entry.start;
        // Unlike chain, this loop does not stop at an end marker. A marker is at least
        // table.size(), so a chain that ends early fails the next check. For example, a size of
        // 100 takes one piece of 64 bytes and then one of 36.
        for (size_t steps = 0; left > 0; ++steps) {
            if (piece >= table.size() || steps >= table.size())
                return false;
            const std::uint64_t at = static_cast<std::uint64_t>(piece) * 64;
            const size_t length = static_cast<size_t>(std::min<std::uint64_t>(left, 64));
            // A piece beyond the mini stream's bytes counts as the file being cut short.
            if (at + length > mini.size()) {
                m_cutShort = true;
                return false;
            }
            into.append(mini, static_cast<size_t>(at), length);
            left -= length;
            piece = table[piece];
        }
        return true;
    }

    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    unsigned m_sectorSize = 512;
    unsigned m_version = 3;
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_firstDirectory = 0;
    std::uint32_t m_firstMiniFat = 0;
    std::vector<std::uint32_t> m_fat;
    bool m_cutShort = false;
};

// Standard UTF-8: for example, U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8Of(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size() * 3);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        // A high surrogate followed by a low one becomes one character: D83D DE00 gives U+1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A lone surrogate cannot be encoded, so it becomes U+FFFD.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

// The string table's record and its continuations, read as one: plain
// bytes run on from record to record, while the characters of a text that
// is split start each new record with a byte saying their width.
class Segments {
public:
    explicit Segments(std::vector<std::string_view> parts) : m_parts(std::move(parts)) {}

    // The index of the current part. readStringTable uses it to count how many records a text
    // spans.
    size_t index() const { return m_part; }
    size_t totalBytes() const
    {
        size_t total = 0;
        for (std::string_view part : m_parts)
            total += part.size();
        return total;
    }

    // The bytes run on across part boundaries. A null `out` skips them. This fails once the last
    // part is used up.
    bool bytes(size_t count, std::string* out)
    {
        while (count > 0) {
            if (m_at == m_parts[m_part].size() && !nextPart())
                return false;
            const size_t take = std::min(count, m_parts[m_part].size() - m_at);
            if (out)
                out->append(m_parts[m_part].substr(m_at, take));
            m_at += take;
            count -= take;
        }
        return true;
    }

    bool characters(size_t count, bool wide, std::u16string& out)
    {
        while (count > 0) {
            // In wide mode, a single leftover byte gives no character, and reading moves to the
            // next part.
            size_t available = m_parts[m_part].size() - m_at;
            if (wide)
                available /= 2;
            if (available == 0) {
                // The text goes on in the next record, after its width.
                if (!nextPart() || m_parts[m_part].empty())
                    return false;
                // Only bit 0 of the leading flags byte is read, and it sets the width for the rest
                // of the text.
                wide = (static_cast<unsigned char>(m_parts[m_part][0]) & 1) != 0;
                m_at = 1;
                continue;
            }
            const size_t take = std::min(count, available);
            const char* p = m_parts[m_part].data() + m_at;
            for (size_t i = 0; i < take; ++i)
                out += wide ? static_cast<char16_t>(u16(p + 2 * i)) : static_cast<char16_t>(static_cast<unsigned char>(p[i]));
            m_at += wide ? 2 * take : take;
            count -= take;
        }
        return true;
    }

private:
    bool nextPart()
    {
        if (m_part + 1 >= m_parts.size())
            return false;
        ++m_part;
        m_at = 0;
        return true;
    }

    // These are views into the stream string of readXlsStrings, which must outlive this object.
    std::vector<std::string_view> m_parts;
    size_t m_part = 0, m_at = 0;
};

bool readStringTable(std::vector<std::string_view> parts, XlsStrings& out, std::string& error)
{
    Segments table(std::move(parts));
    std::string counts;
    // The total reference count, then the count of unique texts at offset 4.
    if (!table.bytes(8, &counts)) {
        error = kDamaged;
        return false;
    }
    // Every text takes at least three bytes: a count beyond that is a lie.
    const std::uint32_t unique = u32(&counts[4]);
    // For example, a table of 30 bytes allows at most 10 texts. This keeps the reserve below
    // bounded.
    if (unique > table.totalBytes() / 3) {
        error = kDamaged;
        return false;
    }
    out.strings.reserve(unique);
    for (std::uint32_t i = 0; i < unique; ++i) {
        std::string head;
        if (!table.bytes(3, &head)) {
            error = kDamaged;
            return false;
        }
        const size_t first = table.index();
        // The length counts characters, not bytes. In the flags, bit 0 means two-byte characters,
        // bit 3 means rich-text runs and bit 2 means phonetic data.
        const size_t length = u16(&head[0]);
        const unsigned flags = static_cast<unsigned char>(head[2]);
        std::string extra;
        if (((flags & 8) && !table.bytes(2, &extra)) || ((flags & 4) && !table.bytes(4, &extra))) {
            error = kDamaged;
            return false;
        }
        const size_t runs = (flags & 8) ? u16(&extra[0]) : 0;
        // With both flags set, the run count comes first, so the phonetic size is at offset 2.
        const size_t phonetic = (flags & 4) ? u32(&extra[(flags & 8) ? 2 : 0]) : 0;
        std::u16string units;
        units.reserve(length);
        // The runs (4 bytes each) and the phonetic bytes are skipped but must be present.
        if (!table.characters(length, (flags & 1) != 0, units) || !table.bytes(4 * runs + phonetic, nullptr)) {
            error = kDamaged;
            return false;
        }
        // The index is counted from after the text's header. A text starting in record 0 and
        // ending in record 2 sets the flag, and sameStrings then refuses tables of more than
        // 65,536 texts.
        if (table.index() - first > 1)
            out.beyondTwoRecords = true;
        std::string text = utf8Of(units);
        if (characterCount(text) > limits::kCellCharacters) {
            error = "a cell holds more than " + std::to_string(limits::kCellCharacters) + " characters";
            return false;
        }
        out.strings.push_back(std::move(text));
    }
    return true;
}

} // namespace

bool readXlsStrings(const std::string& path, XlsStrings& out, std::string& error)
{
    // The struct is reset, so an early return never leaves fields from an earlier call.
    out = XlsStrings{};
    CompoundFile file;
    std::string stream;
    if (!file.open(path, error) || !file.stream({"Workbook", "Book"}, stream, error))
        return false;

    // The workbook's global records, up to their end-of-file record.
    constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kSst = 0x00FC, kContinue = 0x003C;
    size_t at = 0;
    // Reads a 4-byte header (type, length) and the data. The bounds use subtraction, which cannot
    // overflow because `at` never passes the stream size.
    auto record = [&](std::uint16_t& type, std::string_view& data) {
        if (stream.size() - at < 4)
            return false;
        type = u16(&stream[at]);
        const size_t length = u16(&stream[at + 2]);
        if (stream.size() - at - 4 < length)
            return false;
        data = std::string_view(stream).substr(at + 4, length);
        at += 4 + length;
        return true;
    };
    std::uint16_t type = 0;
    std::string_view data;
    if (!record(type, data)) {
        error = kDamaged;
        return false;
    }
    // Older workbooks are left to the reader as they are.
    if (type != kBof || data.size() < 2 || u16(data.data()) != 0x0600)
        return true;
    out.biff8 = true;
    bool tableRead = false;
    while (record(type, data)) {
        if (type == kEof)
            return true;
        // Only the first SST record is read, and later ones are skipped.
        if (type != kSst || tableRead)
            continue;
        tableRead = true;
        std::vector<std::string_view> parts{data};
        // The record that ends the CONTINUE run has already been consumed. Rewinding to `next`
        // lets the outer loop read it again.
        size_t next = at;
        std::uint16_t following = 0;
        std::string_view more;
        while (record(following, more) && following == kContinue) {
            parts.push_back(more);
            next = at;
        }
        at = next;
        if (!readStringTable(std::move(parts), out, error))
            return false;
    }
    // The records ran out before the end-of-file record.
    error = kCutShort;
    return false;
}

} // namespace rw::sheet::detail
