// A watchdog for the machine itself: one thread pinned to each core, at a real-time priority
// above the sound server's and ours (where allowed), wakes every millisecond and prints each
// wake that came over 20 ms late, as "<CLOCK_BOOTTIME seconds at the wake> <ms late> <core>".
// When even this was held back, the core itself stalled (a virtual machine's core taken away
// by its host, say), and a dropout at that moment says nothing about the program being
// measured. Runs until SIGTERM or SIGINT.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;
std::mutex output;
std::atomic<bool> allRealTime{true};

void Stop(int) { stopping = 1; }

double Seconds(const timespec &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9; }

void Watch(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    sched_param param{};
    param.sched_priority = 10;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
        allRealTime = false;
    const timespec tick{0, 1000000};
    timespec before{}, after{};
    clock_gettime(CLOCK_BOOTTIME, &before);
    while (!stopping) {
        nanosleep(&tick, nullptr);
        clock_gettime(CLOCK_BOOTTIME, &after);
        const double late = (Seconds(after) - Seconds(before)) * 1000.0 - 1.0;
        if (late > 20.0) {
            std::lock_guard lock(output);
            std::printf("%.3f %.1f %d\n", Seconds(after), late, core);
            std::fflush(stdout);
        }
        before = after;
    }
}

} // namespace

int main()
{
    struct sigaction action = {};
    action.sa_handler = Stop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    std::vector<std::thread> watchers;
    for (int core = 0; core < cores; ++core)
        watchers.emplace_back(Watch, core);
    usleep(100000);
    std::fprintf(stderr, "stall_watch: %ld core(s) at %s\n", cores,
                 allRealTime ? "real-time priority 10" : "normal priority (not allowed more)");
    for (auto &w : watchers)
        w.join();
    return 0;
}
