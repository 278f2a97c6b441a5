// Reachability from the OS interfaces.
#include "platform/OsReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <chrono>

namespace platform {

// Keeps an atomic flag telling whether a non-loopback interface is up with an IPv4 or IPv6
// address. The constructor fills it before starting the thread, so the first reader sees a real
// result. Run refreshes it each period until the destructor sets stop_, wakes it and joins.
bool OsReachability::InterfacesUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    int family = i->ifa_addr->sa_family;
    up = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return up;
}

OsReachability::OsReachability(double periodSeconds) : period_(periodSeconds) {
  reachable_.store(InterfacesUp());
  thread_ = std::thread([this] { Run(); });
}

OsReachability::~OsReachability() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void OsReachability::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    wake_.wait_for(lock, std::chrono::duration<double>(period_), [this] { return stop_; });
    if (stop_) break;
    // The look runs unlocked so the destructor can set stop_ meanwhile.
    lock.unlock();
    reachable_.store(InterfacesUp(), std::memory_order_relaxed);
    lock.lock();
  }
}

}  // namespace platform
