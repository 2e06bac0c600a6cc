/*
 * Parses decimals into integers scaled by 10^9, prints them back, and computes an object's
 * weighted final score from its judges' totals. Under the Gymnastics rule, one highest and one
 * lowest total are dropped first. All sums stay exact in __int128; only the final division rounds,
 * to one decimal, halves away from zero.
 */
#include "stats/weighted_summary.h"

#include <algorithm>

namespace rw::stats {

namespace {

constexpr int kScaleDigits = 9;
constexpr __int128 kScale = 1'000'000'000;

std::string_view trimmedView(std::string_view text)
{
    // Strips spaces and every control byte (anything at or below ' ') from both ends.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// q / d rounded to the nearest whole number, halves away from zero.
__int128 roundedDivision(__int128 q, __int128 d)
{
    const bool negative = (q < 0) != (d < 0);
    if (q < 0)
        q = -q;
    if (d < 0)
        d = -d;
    __int128 whole = q / d;
    // For example 25 / 10: quotient 2, remainder 5, and 10 ≥ 10, so 3; -25 / 10 gives -3.
    if ((q % d) * 2 >= d)
        ++whole;
    return negative ? -whole : whole;
}

std::string oneDecimal(__int128 tenths)
{
    const bool negative = tenths < 0;
    if (negative)
        tenths = -tenths;
    std::string digits;
    __int128 whole = tenths / 10;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole > 0);
    // For example 123 gives "12.3", and -5 gives "-0.5".
    return (negative ? "-" : "") + digits + "." + static_cast<char>('0' + static_cast<int>(tenths % 10));
}

} // namespace

std::optional<__int128> scaledDecimal(std::string_view text)
{
    text = trimmedView(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 30)
        return std::nullopt;
    __int128 value = 0;
    int fraction = -1;
    for (const char c : text) {
        if (c == '.') {
            if (fraction >= 0)
                return std::nullopt;
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        // Fraction digits past the ninth are dropped, not rounded.
        if (fraction >= kScaleDigits)
            continue; // beyond what a point value carries
        value = value * 10 + (c - '0');
        if (fraction >= 0)
            ++fraction;
    }
    // Pads to nine fraction digits; for example "72.5" reads 725 with one fraction digit and
    // becomes 72500000000.
    for (int f = std::max(fraction, 0); f < kScaleDigits; ++f)
        value *= 10;
    return negative ? -value : value;
}

std::string decimalText(__int128 scaled)
{
    const bool negative = scaled < 0;
    if (negative)
        scaled = -scaled;
    std::string digits;
    __int128 whole = scaled / kScale;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
        whole /= 10;
    } while (whole > 0);
    std::string fraction;
    __int128 rest = scaled % kScale;
    // Stops once the remainder is 0, so no trailing zeros appear; for example 72500000000 gives 72
    // and "5", that is "72.5".
    for (int d = 0; d < kScaleDigits && rest != 0; ++d) {
        rest *= 10;
        fraction += static_cast<char>('0' + static_cast<int>(rest / kScale));
        rest %= kScale;
    }
    return (negative ? "-" : "") + digits + (fraction.empty() ? "" : "." + fraction);
}

Summary summarise(const std::vector<JudgeScore>& judges, Rule rule)
{
    Summary out;
    out.dropped.assign(judges.size(), false);
    std::vector<std::optional<__int128>> totals;
    for (const JudgeScore& j : judges)
        totals.push_back(j.total ? scaledDecimal(*j.total) : std::nullopt);

    std::optional<__int128> highest, lowest;
    for (const auto& t : totals) {
        if (!t)
            continue;
        highest = highest ? std::max(*highest, *t) : *t;
        lowest = lowest ? std::min(*lowest, *t) : *t;
    }
    bool highDropped = false, lowDropped = false;
    __int128 weighted = 0, weights = 0;
    for (size_t i = 0; i < judges.size(); ++i) {
        if (!totals[i])
            continue;
        const __int128 t = *totals[i];
        bool counts = true;
        // The first total equal to the highest is dropped, and the first equal to the lowest; for
        // example 90, 80, 90, 70 drops the first 90 and the 70. A lone judge is dropped, leaving
        // no weight.
        if (rule == Rule::Gymnastics) {
            if (t == *highest) {
                if (!highDropped) {
                    highDropped = true;
                    counts = false;
                }
            } else if (t == *lowest && !lowDropped) {
                lowDropped = true;
                counts = false;
            }
        }
        out.dropped[i] = !counts;
        if (counts) {
            weighted += judges[i].weight * t;
            weights += judges[i].weight;
        }
    }
    if (weights != 0)
        out.finalScore = oneDecimal(roundedDivision(weighted * 10, weights * kScale));
    return out;
}

} // namespace rw::stats
