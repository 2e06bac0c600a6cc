// Stand-ins for the client's controls as libraries see them: a grid of
// texts (row 0 the headings) and a progress bar that records its calls.
#pragma once

#include "abi/rankwise_abi.h"

#include <string>
#include <vector>

namespace rwtest {

struct TestGrid {
    std::vector<std::vector<std::string>> rows;
    RwGrid ref{this,
               [](void* ctx) { return static_cast<int>(static_cast<TestGrid*>(ctx)->rows.size()); },
               [](void* ctx) {
                   auto* g = static_cast<TestGrid*>(ctx);
                   return g->rows.empty() ? 0 : static_cast<int>(g->rows[0].size());
               },
               [](void* ctx, int col, int row) -> const char* {
                   return static_cast<TestGrid*>(ctx)->rows[static_cast<size_t>(row)][static_cast<size_t>(col)].c_str();
               }};
};

struct TestProgress {
    int total = -1;
    std::vector<int> positions;
    RwProgress ref{this, [](void* ctx, int t) { static_cast<TestProgress*>(ctx)->total = t; },
                   [](void* ctx, int p) { static_cast<TestProgress*>(ctx)->positions.push_back(p); }};
};

} // namespace rwtest
