#include "sheet/reader.h"

#include "sheet/limits.h"
#include "sheet/reader_formats.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rw::sheet {

const std::string& Table::cell(size_t row, size_t col) const
{
    static const std::string empty;
    const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), std::pair{row, col},
                                     [](const Entry& e, const std::pair<size_t, size_t>& key) {
                                         return std::pair<size_t, size_t>{e.row, e.col} < key;
                                     });
    if (at == m_cells.end() || at->row != row || at->col != col)
        return empty;
    return at->text;
}

std::vector<std::vector<std::string>> Table::rows() const
{
    std::vector<std::vector<std::string>> out(m_rowCount, std::vector<std::string>(m_columnCount));
    for (const Entry& e : m_cells)
        out[e.row][e.col] = e.text;
    return out;
}

std::vector<size_t> Table::rowsWithCells(size_t first) const
{
    std::vector<size_t> out;
    for (const Entry& e : m_cells)
        if (e.row >= first && (out.empty() || out.back() != e.row))
            out.push_back(e.row);
    return out;
}

void Table::clear()
{
    m_cells.clear();
    m_rowCount = m_columnCount = m_textBytes = 0;
}

bool Table::add(size_t row, size_t col, std::string_view text, std::string& why)
{
    if (row >= limits::kRows || col >= limits::kColumns) {
        why = "a cell lies outside a spreadsheet's grid";
        return false;
    }
    if (characterCount(text) > limits::kCellCharacters) {
        why = "a cell holds more than " + std::to_string(limits::kCellCharacters) + " characters";
        return false;
    }
    std::string value = trimmed(text);
    if (value.empty())
        return true;
    if (m_cells.size() >= limits::kCells) {
        why = "the sheet holds more than " + std::to_string(limits::kCells) + " cells";
        return false;
    }
    m_textBytes += value.size();
    if (m_textBytes > limits::kTextBytes) {
        why = "the sheet holds more text than a list can";
        return false;
    }
    m_cells.push_back({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), std::move(value)});
    return true;
}

void Table::finish()
{
    auto key = [](const Entry& e) { return std::pair<size_t, size_t>{e.row, e.col}; };
    // A sheet's cells mostly arrive in order, each address once: then there
    // is nothing to sort or merge.
    const bool ordered = std::adjacent_find(m_cells.begin(), m_cells.end(), [&](const Entry& a, const Entry& b) {
                             return !(key(a) < key(b));
                         }) == m_cells.end();
    if (!ordered) {
        // Stable, so that of two cells at one address the later one is last.
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
        std::vector<Entry> unique;
        unique.reserve(m_cells.size());
        for (Entry& e : m_cells) {
            if (!unique.empty() && key(unique.back()) == key(e))
                unique.back() = std::move(e);
            else
                unique.push_back(std::move(e));
        }
        m_cells = std::move(unique);
    }
    m_rowCount = m_columnCount = 0;
    for (const Entry& e : m_cells) {
        m_rowCount = std::max<size_t>(m_rowCount, e.row + 1);
        m_columnCount = std::max<size_t>(m_columnCount, e.col + 1);
    }
}

std::string numberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return {};
    if (value == 0)
        return "0";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

namespace {

// A descriptor open on a file, closed when it goes.
class OpenFile {
public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool readFirstSheet(const std::string& path, Table& table, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Only a regular file is read: a pipe, a device or a folder would wait
    // for ever, never end, or do something on being opened.  It is refused
    // before it is opened; the file opened must then be the one checked
    // (opening does not wait, should it have become a pipe meanwhile), and
    // the readers go through this descriptor, so that what they read is
    // that same file.
    struct stat checked {};
    if (::stat(path.c_str(), &checked) != 0)
        return fail("cannot open " + path);
    if (!S_ISREG(checked.st_mode))
        return fail("not a regular file");
    OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (file.fd() < 0 || ::fstat(file.fd(), &opened) != 0)
        return fail("cannot open " + path);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)
        return fail("not a regular file");
    unsigned char magic[4] = {};
    if (::pread(file.fd(), magic, sizeof magic, 0) != static_cast<ssize_t>(sizeof magic))
        return fail("not a workbook");
    const std::string readable = "/proc/self/fd/" + std::to_string(file.fd());
    if (::access(readable.c_str(), R_OK) != 0)
        return fail("cannot open " + path);

    table.clear();
    std::string why;
    bool ok = false;
    if (magic[0] == 0xD0 && magic[1] == 0xCF && magic[2] == 0x11 && magic[3] == 0xE0)
        ok = detail::readXls(readable, table, why);
    else if (magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4)
        ok = detail::readXlsx(readable, table, why);
    else
        return fail("not a workbook");
    if (!ok) {
        table.clear();
        return fail(why);
    }
    table.finish();
    return true;
}

} // namespace rw::sheet
