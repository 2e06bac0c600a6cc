// The scoring server's rules that need no server: what input it takes, who
// a request comes from, and the bounds on what strangers can make grow.
#include "address_limits.h"
#include "audit_log.h"
#include "client_address.h"
#include "input_rules.h"
#include "route_paths.h"
#include "sessions.h"
#include "work_queue.h"

#include "util/text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

using namespace rw::web;
using nlohmann::json;

// The table pins down the one accepted spelling of an id: plain ASCII decimal digits, no leading
// zero except "0" itself, and at most 18 digits ("123456789012345678" passes, one more digit
// fails). Signs, spaces, an embedded NUL, exponents, hex and full-width digits are all refused.
TEST(InputRules, IdsAndRevisionsHaveOneSpelling)
{
    const struct {
        std::string text;
        bool id;
    } ids[] = {
        {"1", true},  {"0", true},     {"123456789012345678", true}, {"1234567890123456789", false},
        {"01", false}, {" 1", false},  {"1 ", false},                {"+1", false},
        {"-1", false}, {"", false},    {std::string("1\0", 2), false}, {"1e3", false},
        {"0x1", false}, {"１", false}, // a full-width digit
    };
    // The brackets in the failure message make leading or trailing spaces visible.
    for (const auto& c : ids)
        EXPECT_EQ(isCanonicalId(c.text), c.id) << "[" << c.text << "]";

    // Only JSON integers from 0 to 2147483647 give a revision. 2147483648 is one past the largest
    // int. 4294967298 is 2^32 + 2, which would read as 2 if cut to 32 bits. 18446744073709551615
    // is the largest 64-bit unsigned value. Floats such as 1.0, strings, null and booleans are all
    // refused.
    const struct {
        const char* json;
        std::optional<int> revision;
    } revisions[] = {
        {"0", 0},          {"7", 7},     {"2147483647", 2147483647}, {"2147483648", std::nullopt},
        {"4294967298", std::nullopt}, {"-1", std::nullopt}, {"1.0", std::nullopt}, {"\"1\"", std::nullopt},
        {"null", std::nullopt},        {"true", std::nullopt}, {"18446744073709551615", std::nullopt},
    };
    for (const auto& c : revisions)
        EXPECT_EQ(revisionOf(json::parse(c.json)), c.revision) << c.json;
}

// An account is limited by characters, not bytes: 64 eights pass and 65 fail. 64 x's plus one
// three-byte character also counts as 65. NUL, newline, tab, DEL, the two-byte C1 control U+0085
// and invalid UTF-8 are refused, while multi-byte text like "张三" is accepted.
TEST(InputRules, AnAccountIsShortTextWithoutControlCharacters)
{
    const struct {
        std::string text;
        bool account;
    } cases[] = {
        {"8001", true},
        {"qm470", true},
        {"张三", true},
        {std::string(64, '8'), true},
        {std::string(65, '8'), false},
        {std::string(64, 'x') + "\xE5\xBC\xA0", false}, // 65 characters
        {"8002" + std::string(1, '\0') + "x", false},
        {"8002\n", false},
        {"8002\t", false},
        {"8002\x7F", false},
        {"8002\xC2\x85", false}, // U+0085, a control character too
        {"\xFF\xFE", false},     // no UTF-8
    };
    // The failure message goes through json with the replace handler, so invalid bytes print as
    // replacement characters instead of throwing while the message is built.
    for (const auto& c : cases)
        EXPECT_EQ(isAccountText(c.text), c.account) << json(c.text).dump(-1, ' ', false, json::error_handler_t::replace);
    // A password may contain spaces but not an embedded NUL.
    EXPECT_FALSE(isPasswordText(std::string("1\0rest", 6)));
    EXPECT_TRUE(isPasswordText("a password"));
    // accountForLog keeps the first 64 characters. Ten copies of the 8-character string make 80
    // characters (240 bytes), which must come back as 64 whole characters, 192 bytes.
    EXPECT_EQ(accountForLog(std::string(100, '8')), std::string(64, '8'));
    const std::string chinese = "张三李四王五赵六";
    std::string many;
    for (int i = 0; i < 10; ++i)
        many += chinese;
    EXPECT_EQ(rw::characterCount(accountForLog(many)), 64u);
    EXPECT_TRUE(rw::isValidUtf8(accountForLog(many))) << "cut between characters, never inside one";
}

// add accepts only literal addresses. A host name makes it fail and leaves the offending entry in
// bad.
TEST(ClientAddress, OnlyATrustedProxyNamesTheClient)
{
    TrustedProxies proxies;
    std::string bad;
    ASSERT_TRUE(proxies.add({"127.0.0.2", "::ffff:10.0.0.1"}, bad));
    EXPECT_FALSE(TrustedProxies().add({"proxy.example"}, bad));
    EXPECT_EQ(bad, "proxy.example");
    const struct {
        std::string peer, forwarded;
        std::optional<std::string> client;
    } cases[] = {
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "10.9.9.9", "127.0.0.1"}, // anyone else's header is ignored
        {"127.0.0.2", "", "127.0.0.2"},
        {"127.0.0.2", "10.0.0.7", "10.0.0.7"},
        {"127.0.0.2", "198.51.100.1, 10.0.0.7", "10.0.0.7"}, // the last hop, the proxy's own
        {"127.0.0.2", "10.0.0.7,198.51.100.1 ", "198.51.100.1"},
        {"127.0.0.2", "2001:DB8::1", "2001:db8::1"},
        {"127.0.0.2", "::ffff:192.0.2.4", "192.0.2.4"},
        {"10.0.0.1", "10.0.0.9", "10.0.0.9"}, // the proxy named in its mapped spelling
        {"127.0.0.2", "not-an-address", std::nullopt},
        {"127.0.0.2", "10.0.0.7, ", std::nullopt},
        {"127.0.0.2", "fe80::1%eth0", std::nullopt},
        {"127.0.0.2", "10.0.0.7:8080", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(requestClient(c.peer, proxies, c.forwarded), c.client) << c.peer << " / " << c.forwarded;
    // IPv6 addresses are grouped by their first 64 bits; an IPv4 address is its own group.
    EXPECT_EQ(addressGroup("2001:db8:1:2:3:4:5:6"), addressGroup("2001:db8:1:2:ffff::1")) << "one /64";
    EXPECT_NE(addressGroup("2001:db8:1:2::1"), addressGroup("2001:db8:1:3::1"));
    EXPECT_EQ(addressGroup("192.0.2.4"), "192.0.2.4");
}

// Each {id} segment must be a canonical id, or the match is BadId. That includes an empty segment,
// and %2F, which is not decoded into a separator. A trailing slash, a missing segment or a
// relative path give No.
TEST(RoutePaths, IdsInThePathAreSpeltAsIds)
{
    const RoutePath choices("/api/projects/{id}/objects/{id}/choices");
    const struct {
        const char* path;
        RoutePath::Match match;
        std::vector<std::string> ids;
    } cases[] = {
        {"/api/projects/12/objects/7/choices", RoutePath::Match::Yes, {"12", "7"}},
        {"/api/projects/012/objects/7/choices", RoutePath::Match::BadId, {}},
        {"/api/projects/+12/objects/7/choices", RoutePath::Match::BadId, {}},
        {"/api/projects/12%2F7/objects/7/choices", RoutePath::Match::BadId, {}},
        {"/api/projects/12/objects/7/choices/", RoutePath::Match::No, {}},
        {"/api/projects/12/objects/7", RoutePath::Match::No, {}},
        {"/api/projects//objects/7/choices", RoutePath::Match::BadId, {}},
        {"api/projects/12/objects/7/choices", RoutePath::Match::No, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ids;
        EXPECT_EQ(choices.match(c.path, ids), c.match) << c.path;
        // ids are compared only on a full match, where they come back in path order.
        if (c.match == RoutePath::Match::Yes) {
            EXPECT_EQ(ids, c.ids);
        }
    }
}

// The folder name carries the process id so parallel runs use separate folders. It is removed
// first to drop leftovers from an earlier run.
TEST(AuditLog, RotatesAtItsSizeKeepingTheLastTenPrivate)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("rw-audit-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0700);
    const std::string file = (folder / "audit.log").string();
    {
        // 400 entries of more than 100 bytes each far exceed the 2000-byte limit, forcing many
        // rotations. The scope closes the log before the files are checked.
        AuditLog log(file, 2000);
        for (int i = 0; i < 400; ++i)
            log.login(std::string(100, 'x') + std::string(1, '\0') + std::to_string(i), "127.0.0.1", "refused");
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_LE(std::filesystem::file_size(entry.path()), 2000u) << entry.path();
        struct stat info{};
        ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
    }
    // One live file plus kKept rotated ones, numbered .1 to .10, and nothing past .10.
    EXPECT_EQ(files, 1 + AuditLog::kKept);
    EXPECT_TRUE(std::filesystem::exists(file + ".10"));
    EXPECT_FALSE(std::filesystem::exists(file + ".11"));
    std::ifstream newest(file);
    std::string line;
    ASSERT_TRUE(std::getline(newest, line));
    const json entry = json::parse(line);
    // The logged account stops at 64 x's, so the NUL and the number typed after them never reach
    // the log.
    EXPECT_EQ(entry["account"], std::string(64, 'x')) << "no more than 64 characters of what was typed";
    std::filesystem::remove_all(folder);
}

TEST(AddressLimits, StrangersFromEverywhereCannotGrowTheCount)
{
    // A lock after 5 failures within 300 seconds, with at most 100 addresses counted at once.
    AddressLimits limits(std::chrono::seconds(300), 5, 100);
    for (int i = 0; i < 5; ++i)
        limits.failed("192.0.2.1");
    EXPECT_TRUE(limits.locked("192.0.2.1"));
    // i / 250 and i % 250 give 1000 distinct addresses; the last, i = 999, is 10.0.3.249. It has
    // failed only once, so it is not locked.
    for (int i = 0; i < 1000; ++i)
        limits.failed("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
    EXPECT_LE(limits.counted(), 100u);
    EXPECT_FALSE(limits.locked("10.0.3.249"));
    limits.succeeded("10.0.3.249");
    EXPECT_LT(limits.counted(), 100u) << "a success forgets the address";
}

TEST(Sessions, AnAccountHoldsAFewSessionsAtMost)
{
    Sessions sessions(std::chrono::seconds(60));
    const Account judge{"8001", "1", "甲", false};
    const Account other{"8002", "2", "乙", false};
    // Each account's first session is remembered so the test can check which ones the cap evicted.
    const auto first = sessions.open(judge, "stamp").first;
    const auto kept = sessions.open(other, "stamp").first;
    // The judge opens kPerAccount + 5 sessions in all, so only kPerAccount of them remain, plus
    // the other account's one.
    for (size_t i = 0; i < Sessions::kPerAccount + 4; ++i)
        sessions.open(judge, "stamp");
    EXPECT_EQ(sessions.count(), Sessions::kPerAccount + 1);
    EXPECT_FALSE(sessions.find(first)) << "the one unused longest ended";
    EXPECT_TRUE(sessions.find(kept)) << "another account's session stays";
}

TEST(WorkQueue, JobsOfOneKeyThatWaitTogetherAreTakenTogetherInTurn)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::vector<std::string>> taken;
    WorkQueue<std::string> queue(1, 8, [&](std::vector<std::string>& jobs) {
        std::unique_lock<std::mutex> lock(mutex);
        // The handler blocks until released, so every later push waits in the queue while "first"
        // is held.
        changed.wait(lock, [&] { return released; });
        taken.push_back(jobs);
        changed.notify_all();
    });
    queue.push("first");
    for (const char* job : {"save 1", "page 1", "save 2", "save 3", "page 2", "save 4"})
        queue.push(job, std::string(job).rfind("save", 0) == 0 ? "save" : "");
    {
        std::lock_guard<std::mutex> guard(mutex);
        released = true;
    }
    changed.notify_all();
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The handler's notify_all wakes this wait after each batch, until four batches are taken.
        changed.wait(lock, [&] { return taken.size() == 4; });
    }
    // The waiting saves are taken as one batch, in the place of the first save. Unkeyed jobs are
    // taken one at a time in push order.
    EXPECT_EQ(taken, (std::vector<std::vector<std::string>>{
                         {"first"}, {"save 1", "save 2", "save 3", "save 4"}, {"page 1"}, {"page 2"}}));
}

} // namespace
