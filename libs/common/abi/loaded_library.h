// A run-time library loaded by path, each export looked up by its name: how
// the tests, the benchmark and the tools call a library as the client does.
#pragma once

#include "abi/rankwise_abi.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace rw {

class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(dlerror());
        m_free = fn<void(RwList*)>("rw_list_free");
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    template <typename Signature>
    Signature* fn(const char* name) const
    {
        void* symbol = dlsym(m_handle, name);
        if (!symbol)
            throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Signature*>(symbol);
    }

    // Takes a returned list, releases it through the library, and answers
    // its entries.
    std::vector<std::string> take(RwList* list) const
    {
        if (!list)
            throw std::runtime_error("a list export answered null");
        std::vector<std::string> items;
        items.reserve(static_cast<size_t>(list->count > 0 ? list->count : 0));
        for (int i = 0; i < list->count; ++i)
            items.emplace_back(list->items[i]);
        m_free(list);
        return items;
    }
    void release(RwList* list) const { m_free(list); }

private:
    void* m_handle;
    void (*m_free)(RwList*) = nullptr;
};

} // namespace rw
