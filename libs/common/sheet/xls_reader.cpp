// .xls through libfreexl: BIFF5 and BIFF8, text already in UTF-8.
//
// libfreexl is not memory-safe on every damaged file (it has been seen to
// write outside a buffer while converting text), so it reads in a child
// process of its own and hands the cells back through a pipe: a file that
// trips it is simply refused.
#include "sheet/limits.h"
#include "sheet/reader_formats.h"
#include "sheet/xls_strings.h"

#include <freexl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

// The address-space cap cannot coexist with a sanitizer's shadow memory.
#if defined(__SANITIZE_ADDRESS__)
#define RW_CAP_CHILD_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RW_CAP_CHILD_MEMORY 0
#endif
#endif
#ifndef RW_CAP_CHILD_MEMORY
#define RW_CAP_CHILD_MEMORY 1
#endif

namespace rw::sheet::detail {

namespace {

// libfreexl's string table against our own reading of it.  Its strings can
// only be asked for by a 16-bit index; beyond that only texts that stay
// within two records, which it reads right, are let through.
bool sameStrings(const void* handle, const XlsStrings& own)
{
    if (!own.biff8)
        return true;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_STRING_COUNT, &count) != FREEXL_OK || count != own.strings.size())
        return false;
    constexpr size_t kAskable = 65536;
    if (own.beyondTwoRecords && count > kAskable)
        return false;
    for (size_t i = 0; i < std::min<size_t>(count, kAskable); ++i) {
        const char* text = nullptr;
        if (freexl_get_SST_string(handle, static_cast<unsigned short>(i), &text) != FREEXL_OK ||
            own.strings[i] != (text ? text : ""))
            return false;
    }
    return true;
}

bool readInProcess(const std::string& path, Table& table, std::string& error)
{
    XlsStrings own;
    if (!readXlsStrings(path, own, error))
        return false;
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        error = "not a readable .xls workbook";
        return false;
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    if (!sameStrings(handle, own)) {
        error = "the .xls reader cannot read the texts of this workbook whole; saved as .xlsx it can be read";
        return false;
    }

    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
        error = "the workbook has no readable first sheet";
        return false;
    }
    // An .xls grid is at most 65,536 x 256 cells, so walking its addresses
    // is bounded; only the cells holding a value are kept.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                continue;
            std::string text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = std::to_string(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (value.value.text_value)
                    text = value.value.text_value;
                break;
            default:
                break;
            }
            if (!text.empty() && !table.add(r, c, text, error))
                return false;
        }
    }
    table.finish();
    return true;
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void putNumber(std::string& out, std::uint64_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The child's answer: a status (0 read, 1 refused), then either the reason
// or the cell count and each cell as row, column, length and bytes.
bool sendRefusal(int fd, const std::string& why)
{
    std::string out;
    putNumber(out, 1);
    putNumber(out, why.size());
    out += why;
    return writeAll(fd, out.data(), out.size());
}

bool sendTable(int fd, const Table& table)
{
    std::string out;
    putNumber(out, 0);
    putNumber(out, table.cellCount());
    table.forEachCell([&](size_t row, size_t col, const std::string& text) {
        putNumber(out, row);
        putNumber(out, col);
        putNumber(out, text.size());
        out += text;
    });
    return writeAll(fd, out.data(), out.size());
}

class Received {
public:
    explicit Received(const std::string& bytes) : m_bytes(bytes) {}
    bool number(std::uint64_t& value)
    {
        if (m_bytes.size() - m_at < sizeof value)
            return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool text(std::string_view& out, std::uint64_t size)
    {
        if (m_bytes.size() - m_at < size)
            return false;
        out = std::string_view(m_bytes).substr(m_at, size);
        m_at += size;
        return true;
    }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

// The child's table, checked again against the limits as it is taken in.
bool receiveTable(const std::string& bytes, Table& table, std::string& error)
{
    Received in(bytes);
    std::uint64_t status = 0, count = 0;
    std::string_view text;
    if (!in.number(status) || !in.number(count))
        return false;
    if (status == 1) {
        if (!in.text(text, count))
            return false;
        error = std::string(text);
        return false;
    }
    if (status != 0 || count > limits::kCells)
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t row = 0, col = 0, size = 0;
        if (!in.number(row) || !in.number(col) || !in.number(size) || !in.text(text, size) ||
            !table.add(row, col, text, error))
            return false;
    }
    return true;
}

// What a child may send at most: the limits' cells and text, with framing.
constexpr size_t kMostBytes = limits::kCells * 4 * sizeof(std::uint64_t) + limits::kTextBytes + 4096;

void limitChild()
{
    alarm(limits::kXlsChildSeconds);
#if RW_CAP_CHILD_MEMORY
    const rlimit cap{limits::kXlsChildBytes, limits::kXlsChildBytes};
    setrlimit(RLIMIT_AS, &cap);
#endif
}

} // namespace

bool readXls(const std::string& path, Table& table, std::string& error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error = "cannot read the workbook";
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        error = "cannot read the workbook";
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        limitChild();
        Table mine;
        std::string why;
        const bool read = readInProcess(path, mine, why);
        const bool ok = read ? sendTable(fds[1], mine) : !why.empty() && sendRefusal(fds[1], why);
        close(fds[1]);
        _exit(ok ? 0 : 1);
    }

    close(fds[1]);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > kMostBytes) {
            kill(child, SIGKILL);
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::string why;
    if (!WIFEXITED(status) || !receiveTable(bytes, table, why)) {
        table.clear();
        error = why.empty() ? "not a readable .xls workbook" : why;
        return false;
    }
    return true;
}

} // namespace rw::sheet::detail
