// Subscriptions that end themselves. Event::Connect adds a handler and returns a Connection,
// which removes exactly that handler when it is disconnected or destroyed; a ConnectionList
// keeps a component's connections and ends them together when the component is destroyed.
// Either side may go first: an event marks its link dead when it is destroyed, and a
// connection to a dead event does nothing. Disconnecting allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Shared by an event and the connections made to it: `event` is null once the event is gone.
struct EventLink {
  void* event = nullptr;
  void (*disconnect)(void* event, uint32_t id) = nullptr;
};

// One handler on one event; movable, not copyable. Dropping it disconnects the handler.
class [[nodiscard]] Connection {
 public:
  Connection() = default;
  Connection(std::shared_ptr<EventLink> link, uint32_t id) : link_(std::move(link)), id_(id) {}
  Connection(Connection&& other) noexcept : link_(std::move(other.link_)), id_(other.id_) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      link_ = std::move(other.link_);
      id_ = other.id_;
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  // Removes the handler from its event if both still exist; later calls do nothing. During a
  // raise of that event the handler is not called any more.
  void Disconnect() {
    if (link_ && link_->event) link_->disconnect(link_->event, id_);
    link_.reset();
  }
  // True while neither this connection nor its event has ended.
  bool connected() const { return link_ && link_->event; }

 private:
  std::shared_ptr<EventLink> link_;
  uint32_t id_ = 0;
};

// The connections of one owner, each with the source it listens to (the object whose event it
// is, or null), so that those to a source the owner replaces can end before the owner does.
class ConnectionList {
 public:
  void Add(Connection c, const void* source = nullptr) {
    // Connections to events that are gone are dropped here, so a list that keeps listening to
    // replaced sources does not grow.
    std::erase_if(entries_, [](const Entry& e) { return !e.connection.connected(); });
    entries_.push_back({std::move(c), source});
  }
  ConnectionList& operator+=(Connection c) {
    Add(std::move(c));
    return *this;
  }
  // Ends the connections added with `source`.
  void DisconnectFrom(const void* source) {
    std::erase_if(entries_, [source](const Entry& e) { return e.source == source; });
  }
  // Ends every connection, in the order they were added.
  void DisconnectAll() {
    for (Entry& e : entries_) e.connection.Disconnect();
    entries_.clear();
  }
  size_t size() const { return entries_.size(); }

  ConnectionList() = default;
  ConnectionList(const ConnectionList&) = delete;
  ConnectionList& operator=(const ConnectionList&) = delete;
  ~ConnectionList() { DisconnectAll(); }

 private:
  struct Entry {
    Connection connection;
    const void* source;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
