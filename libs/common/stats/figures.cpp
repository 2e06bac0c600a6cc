#include "figures.h"

#include "weighted_summary.h"

#include <numeric>

namespace rw::stats {

bool JudgeTotal::add(std::string_view points)
{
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
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kObjectWeight)
        return std::nullopt;
    return value;
}

bool weightsComplete(const std::vector<int>& weights)
{
    return std::accumulate(weights.begin(), weights.end(), 0) == kObjectWeight;
}

} // namespace rw::stats
