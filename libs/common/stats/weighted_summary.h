// The weighted summary of one evaluated object: its judges' totals averaged
// under their weights, by raw summation or by gymnastics scoring (the
// highest and the lowest total dropped).  Plain C++, used by the
// statistics window and by the statistics library, so that the screen and
// the exported file agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rw::stats {

enum class Rule { Raw, Gymnastics };

// A judge of the object, in assignment order: the weight in percent and the
// total, when the judge has one.
struct JudgeScore {
    std::int64_t weight = 0;
    std::optional<std::string> total; // decimal text, as the library gives it
};

struct Summary {
    // One decimal, halves away from zero; nothing when no counted weight.
    std::optional<std::string> finalScore;
    // Per judge: whether the rule dropped the total (shown yellow).
    std::vector<bool> dropped;
};

// The gymnastics rule drops the first highest and the first lowest total
// of the judges that have one (when all are equal, only the first); every
// other total counts.  The final score is sum(weight x total) / sum(weight)
// over the counted totals, computed exactly in decimal.
Summary summarise(const std::vector<JudgeScore>& judges, Rule rule);

// A decimal text as a number scaled by 10^9; nothing for anything else.
std::optional<__int128> scaledDecimal(std::string_view text);
// Such a number back as the shortest decimal text ("12.5", "800", "-0.25").
std::string decimalText(__int128 scaled);

} // namespace rw::stats
