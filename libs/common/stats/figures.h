// The figures an evaluation is made of, each computed here and nowhere
// else: a judge's total for an object and the rule for judges' weights.
// An object's weighted final score is summarise() (weighted_summary.h).
// The scoring sheet, the result export, the statistics grid and the
// libraries all use these, so that they cannot come to disagree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rw::stats {

// A judge's total for one object: the points of the levels the judge chose
// for the template's elements, added exactly in decimal.
class JudgeTotal {
public:
    // One chosen level's points; a text that is no decimal adds nothing
    // and answers false.
    bool add(std::string_view points);
    // No points added yet: the judge has not scored the object.
    bool empty() const { return m_added == 0; }
    // Scaled by 10^9, as scaledDecimal() reads decimals.
    __int128 scaled() const { return m_sum; }
    // The shortest decimal text ("86", "72.5").
    std::string text() const;

private:
    __int128 m_sum = 0;
    int m_added = 0;
};

// The judges' weights of one object add up to this, in percent.
constexpr int kObjectWeight = 100;

// A judge's weight as typed: a whole number of percent from 0 to 100,
// at most three digits and nothing else (surrounding blanks allowed).
std::optional<int> judgeWeight(std::string_view text);

// Whether the weights of one object's judges (each already a judge's
// weight) make up the whole object.
bool weightsComplete(const std::vector<int>& weights);

} // namespace rw::stats
