#pragma once

#include <QtGlobal>

#include <exception>
#include <thread>

namespace glossmere {

// Runs a piece of work on two threads at once.
class ParallelWork
{
public:
    // Runs work(1) on a thread of its own and work(0) on this one, when
    // both is true, else work(0) alone; returns when all that runs is done.
    // An exception from either is raised here, once both are done. Raises
    // std::system_error, before any work runs, when no thread can start.
    template <typename Work> static void run(bool both, Work &&work);

    // The threads worth a pass over size bytes of text: 2 on a machine of
    // two cores or more from 256 KB on, 1 below, where a second thread
    // would take longer to start than it would save.
    static int threadsFor(qsizetype size)
    {
        constexpr qsizetype twoThreadsFrom = 256 * 1024;
        return size >= twoThreadsFrom && std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    }
};

template <typename Work> void ParallelWork::run(bool both, Work &&work)
{
    if (!both) {
        work(0);
        return;
    }
    std::exception_ptr other;
    std::thread thread([&] {
        try {
            work(1);
        } catch (...) {
            other = std::current_exception();
        }
    });
    try {
        work(0);
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (other)
        std::rethrow_exception(other);
}

} // namespace glossmere
