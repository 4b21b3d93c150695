#pragma once
// A multicast callback list, like the events ad SDKs expose
// (`ad.OnAdPaid += handler`). A handler may be tied to an owner object: once
// that object is destroyed the handler is dropped instead of being called, so
// a component that forgets to unsubscribe is never called after its death.
// Raising walks a snapshot, so handlers may add or remove handlers (their own
// included); a handler removed during a raise is not called by it.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/object.h"

namespace Holdout::Services {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns an id for Remove; 0 (nothing added) for an empty handler.
  int Add(Handler handler, ObjectRef owner = {}) {
    if (!handler) return 0;
    const int id = nextId_++;
    entries_.push_back(Entry{id, std::make_shared<Handler>(std::move(handler)), owner});
    return id;
  }
  int operator+=(Handler handler) { return Add(std::move(handler)); }
  void Remove(int id) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                   entries_.end());
  }
  void operator-=(int id) { Remove(id); }
  void Clear() { entries_.clear(); }

  // Handlers that would run now (owners alive).
  std::size_t Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return Live(e); }));
  }
  bool Empty() const { return Count() == 0; }

  void Invoke(Args... args) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !Live(e); }),
                   entries_.end());
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
      if (!Present(e.id) || !Live(e)) continue;
      const std::shared_ptr<Handler> keep = e.handler;  // survives its own removal
      (*keep)(args...);
    }
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Handler> handler;
    ObjectRef owner;
  };
  static bool Live(const Entry& e) { return !e.owner.IsSet() || e.owner.Get() != nullptr; }
  bool Present(int id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  }

  std::vector<Entry> entries_;
  int nextId_ = 1;
};

}  // namespace Holdout::Services

namespace Holdout::Services {

// A reference to an event that lives inside a service (an ad's callbacks,
// reached through its handle). Adding to the reference of a destroyed or
// null ad does nothing.
template <class... Args>
class EventRef {
 public:
  using Handler = typename Event<Args...>::Handler;
  explicit EventRef(Event<Args...>* event) : event_(event) {}

  int Add(Handler handler, ObjectRef owner = {}) { return event_ ? event_->Add(std::move(handler), owner) : 0; }
  int operator+=(Handler handler) { return Add(std::move(handler)); }
  void Remove(int id) {
    if (event_) event_->Remove(id);
  }
  void operator-=(int id) { Remove(id); }
  std::size_t Count() const { return event_ ? event_->Count() : 0; }

 private:
  Event<Args...>* event_;
};

}  // namespace Holdout::Services
