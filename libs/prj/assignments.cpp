/*
 * Turns the editor's judge assignment entries into Assignment records and refuses the whole list
 * at the first unfit entry. Each entry splits at its single '=' into an object id and a comma list
 * of judge parts. Each judge part then splits at '|' into exactly three pieces.
 */
#include "assignments.h"

#include "stats/figures.h"
#include "util/text.h"

#include <set>
#include <string_view>

namespace rw::prj {

namespace {

// Pieces between separators, empty ones dropped.
std::vector<std::string> pieces(std::string_view text, char separator)
{
    std::vector<std::string> out;
    size_t start = 0;
    // The <= lets the text after the last separator be read; with "a,,b," the pieces are "a" and
    // "b", because empty pieces are dropped.
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const std::string piece = trimmed(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!piece.empty())
            out.push_back(piece);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return out;
}

std::optional<Id> wholeId(const std::string& text)
{
    // Accepts digits up to 999999999999 and refuses zero, so every id is positive.
    const auto id = parseDigits(text, 999'999'999'999);
    if (!id || *id == 0)
        return std::nullopt;
    return id;
}

} // namespace

std::optional<std::vector<Assignment>> parseAssignments(const std::vector<std::string>& entries)
{
    std::vector<Assignment> out;
    std::set<Id> objects;
    for (const std::string& entry : entries) {
        // The format has no escaping: quotes and line breaks mean a broken
        // entry, not data.
        if (entry.find_first_of("'\"\r\n") != std::string::npos)
            return std::nullopt;
        const size_t equals = entry.find('=');
        if (equals == std::string::npos || entry.find('=', equals + 1) != std::string::npos)
            return std::nullopt;
        Assignment assignment;
        const auto object = wholeId(trimmed(entry.substr(0, equals)));
        // The object set spans all entries, so an object repeated in any entry refuses the list.
        if (!object || !objects.insert(*object).second)
            return std::nullopt;
        assignment.object = *object;
        const std::string judges = trimmed(entry.substr(equals + 1));
        std::vector<int> weights;
        if (judges != "0") {
            std::set<Id> seen;
            for (const std::string& judgeEntry : pieces(judges, ',')) {
                // Empty pieces are dropped before the count, so "name||50" gives two parts and is
                // refused; the first part, the name, is not kept.
                const std::vector<std::string> parts = pieces(judgeEntry, '|');
                if (parts.size() != 3)
                    return std::nullopt;
                const auto judge = wholeId(parts[1]);
                const auto weight = stats::judgeWeight(parts[2]);
                // seen is kept per object, so one judge may serve several objects but not appear
                // twice in one.
                if (!judge || !weight || !seen.insert(*judge).second)
                    return std::nullopt;
                assignment.judges.push_back({*judge, *weight});
                weights.push_back(*weight);
            }
        }
        // Each object must end with at least one judge, and its weights must satisfy
        // weightsComplete.
        if (assignment.judges.empty() || !stats::weightsComplete(weights))
            return std::nullopt;
        out.push_back(std::move(assignment));
    }
    // A list with no entries also answers nothing.
    if (out.empty())
        return std::nullopt;
    return out;
}

} // namespace rw::prj
