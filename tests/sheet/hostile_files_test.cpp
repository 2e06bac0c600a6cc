// Crafted workbooks that claim far more than they hold: each is read or
// refused within seconds and far below the memory of the machine.
#include "fresh_database.h"
#include "python_tools.h"
#include "sheet/reader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// One crafted workbook per case: a readable one must hold "far away" in its far corner cell, and a
// refused one must carry the reason as a substring of its error.
struct Case {
    const char* file;
    bool readable;
    const char* reason; // part of the refusal
};

const Case kCases[] = {
    {"far-address.xlsx", true, ""},
    {"beyond-grid.xlsx", false, "outside"},
    {"ratio-bomb.xlsx", false, "unpacks"},
    {"size-bomb.xlsx", false, "unpacks"},
    {"long-string.xlsx", false, "characters"},
    {"long-cell.xlsx", false, "characters"},
    {"many-cells.xlsx", false, "cells"},
    {"entity-bomb.xlsx", false, "damaged"},
    {"far-address.xls", true, ""},
    {"many-cells.xls", false, "cells"},
    {"long-cell.xls", false, "characters"},
    {"string-count.xls", false, "damaged"},
};

// Lets gtest name a failing parameter by its file rather than by its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.file; }

// What one read cost, measured in a child of the test so that nothing the
// test did before counts.
struct Outcome {
    bool read = false;
    // Fixed, zero-filled char arrays instead of std::string, because the whole struct crosses the
    // pipe as raw bytes.
    char error[200] = {};
    char far[40] = {};
    double seconds = 0;
    long maxKilobytes = 0;      // the reading process
    long childMaxKilobytes = 0; // and the .xls reader's own child
};

// Forks a child that reads the file, measures itself and writes one Outcome into the pipe; the
// parent reads exactly that many bytes and throws if the child wrote fewer or exited with anything
// but 0.
Outcome readMeasured(const std::string& path, size_t farRow, size_t farCol)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    // The fork comes before the read so that ru_maxrss peaks only for this read, not for earlier
    // cases.
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Outcome out;
        const auto start = std::chrono::steady_clock::now();
        rw::sheet::Table table;
        std::string error;
        out.read = rw::sheet::readFirstSheet(path, table, &error);
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Copying at most size minus one leaves the final zero in place, so a long error is cut
        // short to 199 bytes.
        std::strncpy(out.error, error.c_str(), sizeof out.error - 1);
        std::strncpy(out.far, table.cell(farRow, farCol).c_str(), sizeof out.far - 1);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        out.maxKilobytes = usage.ru_maxrss;
        // RUSAGE_CHILDREN counts only the children this child has waited for, such as the .xls
        // reader's own helper.
        getrusage(RUSAGE_CHILDREN, &usage);
        out.childMaxKilobytes = usage.ru_maxrss;
        const bool sent = write(fds[1], &out, sizeof out) == sizeof out;
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(sent ? 0 : 1);
    }
    // With its own write end closed, the parent's read returns 0 if the child dies before writing.
    close(fds[1]);
    Outcome out;
    const bool got = read(fds[0], &out, sizeof out) == sizeof out;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the reading child failed");
    return out;
}

class HostileFile : public ::testing::TestWithParam<Case> {
protected:
    rwtest::FreshDatabase scratch;
};

TEST_P(HostileFile, IsReadOrRefusedQuicklyAndCheaply)
{
    const Case c = GetParam();
    const std::string path = (scratch.directory() / c.file).string();
    rwtest::hostileFile(c.file, path);
    const bool xls = std::string(c.file).ends_with(".xls");
    // These are the last zero-based row and column each format allows: 65536 by 256 for .xls,
    // 1048576 by 16384 for .xlsx.
    const size_t farRow = xls ? 65535 : 1048575, farCol = xls ? 255 : 16383;

    const Outcome out = readMeasured(path, farRow, farCol);
    std::printf("%s: %s in %.2f s, %ld MB (reader's child %ld MB)\n", c.file, out.read ? "read" : out.error,
                out.seconds, out.maxKilobytes / 1024, out.childMaxKilobytes / 1024);
    EXPECT_EQ(out.read, c.readable) << out.error;
    if (c.readable) {
        EXPECT_STREQ(out.far, "far away");
    } else {
        // An empty reason would be found in any error, so it stops the case here.
        ASSERT_STRNE(c.reason, "") << "a refusal names its reason";
        EXPECT_NE(std::string(out.error).find(c.reason), std::string::npos) << out.error;
    }
    EXPECT_LT(out.seconds, 5.0);
    // ru_maxrss is in kilobytes, so 500 * 1024 is 500 MB.
    EXPECT_LT(out.maxKilobytes, 500 * 1024);
    EXPECT_LT(out.childMaxKilobytes, 500 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Crafted, HostileFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // Test names allow only letters, digits and underscores, so
                             // "far-address.xlsx" becomes "far_address_xlsx".
                             std::string name = param.param.file;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
