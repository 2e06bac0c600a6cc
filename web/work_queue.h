// A fixed pool of workers that take jobs in the order they came: the
// requests that call the libraries wait here, first come first served, so
// no connection can keep the others waiting.  Jobs of one key that wait
// together are taken together (saves that share one commit): a worker that
// takes the oldest also takes the others of its key.  While two batches of
// a key are at work, the next jobs of that key wait for them (their commits
// would wait for one another anyway) and gather meanwhile, while other jobs
// go past them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rw::web {

template <class Job>
class WorkQueue {
public:
    using Work = std::function<void(std::vector<Job>&)>;
    // Batches of one key at work at once: while one is stored, the next
    // passes its checks.
    static constexpr int kBatchesAtOnce = 2;

    // `together`: how many jobs of one key a worker takes at most.
    WorkQueue(unsigned workers, size_t together, Work work) : m_together(together), m_work(std::move(work))
    {
        for (unsigned i = 0; i < std::max(1u, workers); ++i)
            m_threads.emplace_back([this] { run(); });
    }
    // Finishes every job queued, then ends the workers.
    ~WorkQueue()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_ending = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // A job with an empty key is always taken alone.
    void push(Job job, const std::string& key = {})
    {
        bool waits;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            (key.empty() ? m_alone : m_keyed[key]).push_back({m_arrived++, std::move(job)});
            // A job whose key has its batches at work waits for them: no
            // worker need wake for it now.
            waits = !key.empty() && m_atWork[key] >= kBatchesAtOnce;
        }
        if (!waits)
            m_ready.notify_one();
    }
    unsigned workers() const { return static_cast<unsigned>(m_threads.size()); }

private:
    struct Entry {
        std::uint64_t arrived;
        Job job;
    };

    // The oldest job that may go now, with the others of its key; none when
    // every waiting job's key is at work.  The key taken goes to `key`.
    std::vector<Job> take(std::string& key)
    {
        std::deque<Entry>* from = m_alone.empty() ? nullptr : &m_alone;
        key.clear();
        for (auto& [name, waiting] : m_keyed) {
            if (waiting.empty() || m_atWork[name] >= kBatchesAtOnce)
                continue;
            if (!from || waiting.front().arrived < from->front().arrived) {
                from = &waiting;
                key = name;
            }
        }
        std::vector<Job> out;
        if (!from)
            return out;
        const size_t count = key.empty() ? 1 : std::min(m_together, from->size());
        for (size_t i = 0; i < count; ++i) {
            out.push_back(std::move(from->front().job));
            from->pop_front();
        }
        if (!key.empty())
            ++m_atWork[key];
        return out;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            std::vector<Job> jobs;
            std::string key;
            m_ready.wait(lock, [&] {
                jobs = take(key);
                return !jobs.empty() || (m_ending && waitingNone());
            });
            if (jobs.empty())
                return;
            lock.unlock();
            m_work(jobs);
            lock.lock();
            if (!key.empty()) {
                --m_atWork[key];
                m_ready.notify_all(); // jobs of the key may go now
            }
        }
    }

    bool waitingNone() const
    {
        if (!m_alone.empty())
            return false;
        for (const auto& [name, waiting] : m_keyed)
            if (!waiting.empty())
                return false;
        return true;
    }

    size_t m_together;
    Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::uint64_t m_arrived = 0;
    std::deque<Entry> m_alone;                        // jobs taken one at a time
    std::map<std::string, std::deque<Entry>> m_keyed; // jobs of a key, oldest first
    std::map<std::string, int> m_atWork;              // batches of each key at work
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

} // namespace rw::web
