// Whether the network can be reached, as a service: the OS interfaces on the desktop, a
// scripted switch in the simulator and tests.
#pragma once

namespace engine {

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual bool IsReachable() const = 0;
};

class ScriptedReachability : public Reachability {
 public:
  bool IsReachable() const override { return reachable; }
  bool reachable = true;
};

}  // namespace engine
