// What a genuine list can hold, and so what reading a workbook may cost.
// Every reader checks these as it goes, whatever a file claims about its
// own size, so that a small hostile file cannot take the machine's memory or
// time.  Our largest real files (a 40,000-row staff sheet, a few thousand
// indicator levels, results of 500 objects x 10 elements) pass with room.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rw::sheet::limits {

// A cell address beyond a spreadsheet program's own grid is no genuine one.
inline constexpr std::size_t kRows = 1'048'576;
inline constexpr std::size_t kColumns = 16'384;

// Cells that hold a value; empty cells cost nothing and are not counted.
inline constexpr std::size_t kCells = 1'000'000;
// Characters of one cell's text: what a spreadsheet cell can show.
inline constexpr std::size_t kCellCharacters = 32'767;
// Bytes of all cell texts together (UTF-8).
inline constexpr std::size_t kTextBytes = 64u << 20;

// .xlsx: one archive member may unpack to at most this many bytes, and,
// once past kRatioFloorBytes, to at most kUnpackRatio times its packed size
// (XML of real sheets packs about 5 to 30 times; a zip bomb, a thousand).
inline constexpr std::uint64_t kMemberBytes = 128u << 20;
inline constexpr std::uint64_t kRatioFloorBytes = 1u << 20;
inline constexpr std::uint64_t kUnpackRatio = 200;

// .xls: libfreexl reads in a child process with this much address space
// and this many seconds.
inline constexpr std::uint64_t kXlsChildBytes = 1536ull << 20;
inline constexpr unsigned kXlsChildSeconds = 20;

} // namespace rw::sheet::limits
