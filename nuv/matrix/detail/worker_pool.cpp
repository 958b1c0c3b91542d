#include "nuv/matrix/detail/worker_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace nuv::detail {
namespace {

// The state of one pool run, shared by the calling thread and its workers.
struct TPoolState {
  std::mutex Lock;
  std::condition_variable WorkerWake;  // items released, or the hand-out stopped
  std::condition_variable CallerWake;  // an item finished or a worker ended
  Integer Items = 0;
  Integer Next = 0;      // the next item to hand out
  Integer Released = 0;  // items below this may be handed out (raised by each pass)
  bool Stop = false;
  bool Starting = true;  // workers are still being started: the item count may yet shrink
  std::uint64_t Events = 0;
  Integer Ended = 0;
  std::exception_ptr First;

  // Records the first failure and stops the hand-out; call with Lock held.
  void Fail(std::exception_ptr E) {
    if (!First) First = std::move(E);
    Stop = true;
  }
};

void WorkerLoop(TPoolState& S, const std::function<void(Integer)>& Work, Integer Item) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(S.Lock);
      if (Item < 0) {
        S.WorkerWake.wait(lock, [&] {
          return S.Stop || S.Next < S.Released || (!S.Starting && S.Next >= S.Items);
        });
        if (S.Stop || S.Next >= S.Items) break;
        Item = S.Next++;
      } else if (S.First) {
        // A worker's first item was handed out at its start; only a failure withdraws it.
        break;
      }
    }
    bool failed = false;
    try {
      Work(Item);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(S.Lock);
      S.Fail(std::current_exception());
      failed = true;
    }
    if (failed) S.WorkerWake.notify_all();
    {
      const std::lock_guard<std::mutex> lock(S.Lock);
      ++S.Events;
    }
    S.CallerWake.notify_one();
    Item = -1;
  }
  {
    const std::lock_guard<std::mutex> lock(S.Lock);
    ++S.Ended;
    ++S.Events;
  }
  S.CallerWake.notify_one();
}

// Stops the hand-out when the run is left by any path, so that the joins that follow end.
struct TStopOnExit {
  TPoolState& S;
  ~TStopOnExit() {
    {
      const std::lock_guard<std::mutex> lock(S.Lock);
      S.Stop = true;
    }
    S.WorkerWake.notify_all();
  }
};

// The run without a worker: the items in ascending order on the calling thread, the first one
// before the first Poll, each later one after a true Poll, as a pool of one thread gives.
bool RunOnCaller(Integer Items, const std::function<void(Integer)>& Work,
                 const std::function<bool()>& Poll) {
  for (Integer i = 0;;) {
    Work(i);
    if (Poll && !Poll()) return false;
    if (++i >= Items) return true;
  }
}

}  // namespace

bool RunWorkerPool(Integer Items, Integer MaxThreads, const std::function<void(Integer)>& Work,
                   const std::function<bool()>& Poll, TPoolStarter Starter) {
  if (Items < 1) return true;
  Integer p = std::min(std::max<Integer>(MaxThreads, 1), Items);
  TPoolState S;
  S.Items = Items;
  S.Next = p;
  S.Released = p;
  // Declared before the guard: the guard stops the hand-out, then these are joined.
  std::vector<std::unique_ptr<TThread>> workers;
  const TStopOnExit guard{S};
  Integer started = 0;
  // A thread the system cannot give (address space, process limits) leaves its items to the
  // workers that did start: nothing is lost and nothing is reported.
  try {
    workers.reserve(static_cast<std::size_t>(p));
    for (Integer i = 0; i < p; ++i) {
      workers.push_back(std::make_unique<TThread>([&S, &Work, i] { WorkerLoop(S, Work, i); }));
      if (Starter != nullptr) {
        Starter(*workers.back());
      } else {
        workers.back()->Start();
      }
      ++started;
    }
  } catch (...) {
  }
  if (started == 0) return RunOnCaller(Items, Work, Poll);

  bool stopped = false;
  {
    const std::lock_guard<std::mutex> lock(S.Lock);
    if (started < p) {
      // Worker i began with item i and waits for the first pass for more: the items of the
      // workers that never started are the first ones released.
      p = started;
      S.Next = p;
      S.Released = p;
    }
    S.Starting = false;
  }
  S.WorkerWake.notify_all();
  for (;;) {
    std::uint64_t seen = 0;
    {
      const std::lock_guard<std::mutex> lock(S.Lock);
      if (S.First) break;
      seen = S.Events;
    }
    bool go = false;
    try {
      go = Poll ? Poll() : true;
    } catch (...) {
      const std::lock_guard<std::mutex> lock(S.Lock);
      S.Fail(std::current_exception());
      break;
    }
    std::unique_lock<std::mutex> lock(S.Lock);
    if (!go) {
      S.Stop = true;
      stopped = true;
      break;
    }
    if (S.Ended == p) break;
    // At most p items go out between two passes, so a stop takes effect within p items.
    const Integer released = std::min(S.Items, S.Next + p);
    if (released > S.Released) {
      S.Released = released;
      S.WorkerWake.notify_all();
    }
    S.CallerWake.wait(lock, [&] { return S.Events != seen; });
  }
  {
    const std::lock_guard<std::mutex> lock(S.Lock);
    S.Stop = true;
  }
  S.WorkerWake.notify_all();
  workers.clear();  // joins every started worker
  if (S.First) std::rethrow_exception(S.First);
  return !stopped;
}

}  // namespace nuv::detail
