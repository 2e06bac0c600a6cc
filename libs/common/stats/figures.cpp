/*
 * Accumulates a judge's points exactly as decimals scaled by 10^9, and reads judges' percent
 * weights, which must add up to kObjectWeight for each object.
 */
#include "figures.h"

#include "weighted_summary.h"

#include "util/text.h"

#include <numeric>

namespace rw::stats {

bool JudgeTotal::add(std::string_view points)
{
    // A bad text leaves both the sum and the count unchanged, so empty() still tells an unscored
    // object.
    const auto value = scaledDecimal(points);
    if (!value)
        return false;
    m_sum += *value;
    ++m_added;
    return true;
}

std::string JudgeTotal::text() const
{
    return decimalText(m_sum);
}

std::optional<int> judgeWeight(std::string_view text)
{
    // At most three digits: "0100" is no weight anyone typed.
    if (rw::trimmed(text).size() > 3)
        return std::nullopt;
    const auto value = rw::parseDigits(text, kObjectWeight);
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

bool weightsComplete(const std::vector<int>& weights)
{
    return std::accumulate(weights.begin(), weights.end(), 0) == kObjectWeight;
}

} // namespace rw::stats
