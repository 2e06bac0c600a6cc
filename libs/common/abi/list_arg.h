// A list argument for a library call, built from strings and alive as long
// as this object: how the tests, the benchmark and the tools hand a list to
// an export.
#pragma once

#include "abi/rankwise_abi.h"

#include <string>
#include <vector>

namespace rw {

class ListArg {
public:
    explicit ListArg(std::vector<std::string> items) : m_items(std::move(items))
    {
        for (std::string& s : m_items)
            m_pointers.push_back(s.data());
        m_list = {static_cast<int>(m_pointers.size()), m_pointers.data()};
    }
    ListArg(const ListArg&) = delete;
    ListArg& operator=(const ListArg&) = delete;
    const RwList* get() const { return &m_list; }

private:
    std::vector<std::string> m_items;
    std::vector<char*> m_pointers;
    RwList m_list{};
};

} // namespace rw
