// A fixed pool of workers that take jobs in the order they came: the
// requests that call the libraries wait here, first come first served, so
// no connection can keep the others waiting.  Jobs of one key that wait
// together are taken together (saves that share one commit): a worker that
// takes the first also takes those of its key among the next ones.  While
// jobs of a key are at work, the others of that key wait for them (their
// commits would wait for one another anyway) and gather meanwhile, while
// other jobs go past them.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace rw::web {

template <class Job>
class WorkQueue {
public:
    using Work = std::function<void(std::vector<Job>&)>;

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
    void push(Job job, std::string key = {})
    {
        bool waits;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // A job whose key has its batches at work waits for them: no
            // worker need wake for it now.
            waits = !key.empty() && m_atWork.count(key) >= kBatchesAtOnce;
            m_jobs.push_back({std::move(key), std::move(job)});
        }
        if (!waits)
            m_ready.notify_one();
    }
    unsigned workers() const { return static_cast<unsigned>(m_threads.size()); }

private:
    struct Entry {
        std::string key;
        Job job;
    };

    // The first job that may go now, and those of its key among the jobs
    // behind it; none when every waiting job's key is at work.
    std::vector<Job> take()
    {
        std::vector<Job> out;
        // Only so far down the queue: taking jobs stays cheap however long it is.
        const size_t look = std::min(m_jobs.size(), 4 * m_together);
        size_t first = 0;
        while (first < look && !m_jobs[first].key.empty() && m_atWork.count(m_jobs[first].key) >= kBatchesAtOnce)
            ++first;
        if (first == look)
            return out;
        const std::string key = m_jobs[first].key;
        size_t kept = first;
        for (size_t i = first; i < look; ++i) {
            const bool taken = i == first || (!key.empty() && out.size() < m_together && m_jobs[i].key == key);
            if (taken)
                out.push_back(std::move(m_jobs[i].job));
            else if (kept++ != i)
                m_jobs[kept - 1] = std::move(m_jobs[i]);
        }
        m_jobs.erase(m_jobs.begin() + static_cast<long>(kept), m_jobs.begin() + static_cast<long>(look));
        if (!key.empty())
            m_atWork.insert(key);
        m_taking = key;
        return out;
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            std::vector<Job> jobs;
            m_ready.wait(lock, [this, &jobs] {
                if (!m_jobs.empty())
                    jobs = take();
                return !jobs.empty() || (m_ending && m_jobs.empty());
            });
            if (jobs.empty())
                return;
            const std::string key = std::move(m_taking);
            lock.unlock();
            m_work(jobs);
            lock.lock();
            if (!key.empty()) {
                m_atWork.erase(m_atWork.find(key));
                m_ready.notify_all(); // jobs of the key may go now
            }
        }
    }

    size_t m_together;
    Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Entry> m_jobs;
    // Batches of one key at work at once: while one is stored, the next
    // passes its checks.
    static constexpr size_t kBatchesAtOnce = 2;
    std::multiset<std::string> m_atWork; // keys whose jobs a worker has taken
    std::string m_taking;           // the key take() took last
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

} // namespace rw::web
