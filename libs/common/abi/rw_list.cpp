#include "abi/rw_list.h"

#include <cstdlib>
#include <cstring>

namespace {

// The list handed out when memory runs out: a caller never sees null.
RwList emptyList{0, nullptr};

} // namespace

namespace rw {

// One allocation holds the list, its pointers and its texts, so a list of
// a hundred thousand entries costs one malloc and one free.
RwList* makeList(const std::vector<std::string>& items) noexcept
{
    size_t textBytes = 0;
    for (const std::string& item : items)
        textBytes += item.size() + 1;
    const size_t pointerBytes = items.size() * sizeof(char*);
    auto* block = static_cast<char*>(std::malloc(sizeof(RwList) + pointerBytes + textBytes));
    if (!block)
        return &emptyList;
    auto* list = reinterpret_cast<RwList*>(block);
    list->count = static_cast<int>(items.size());
    list->items = items.empty() ? nullptr : reinterpret_cast<char**>(block + sizeof(RwList));
    char* text = block + sizeof(RwList) + pointerBytes;
    for (size_t i = 0; i < items.size(); ++i) {
        std::memcpy(text, items[i].c_str(), items[i].size() + 1);
        list->items[i] = text;
        text += items[i].size() + 1;
    }
    return list;
}

std::vector<std::string> listItems(const RwList* list)
{
    std::vector<std::string> items;
    if (!list || list->count <= 0 || !list->items)
        return items;
    items.reserve(static_cast<size_t>(list->count));
    for (int i = 0; i < list->count; ++i)
        items.emplace_back(list->items[i] ? list->items[i] : "");
    return items;
}

} // namespace rw

extern "C" RW_EXPORT void rw_list_free(RwList* list)
{
    if (!list || list == &emptyList)
        return;
    std::free(list);
}
