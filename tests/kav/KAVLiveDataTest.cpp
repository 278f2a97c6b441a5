// Tests for KAVLiveData: the lazy load, saving on Set, observers and their order, unbinding,
// and re-entrant notification, for every value type the game persists.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kav/KAVLiveData.h"

namespace {

enum class Mode : int32_t { Off = 0, Loaded = 7, Set = 9 };

// Two distinct values per type: what the load returns and what the test sets.
template <class T>
struct Values {
  static T Loaded() { return static_cast<T>(7); }
  static T Assigned() { return static_cast<T>(9); }
};
template <>
struct Values<bool> {
  static bool Loaded() { return true; }
  static bool Assigned() { return false; }
};
template <>
struct Values<Mode> {
  static Mode Loaded() { return Mode::Loaded; }
  static Mode Assigned() { return Mode::Set; }
};

// What the load and save functions and the observers saw, shared through a pointer so the
// lambdas stay small enough to live inside the delegates.
template <class T>
struct Journal {
  int loads = 0;
  std::vector<T> saved;
  std::vector<std::string> calls;  // "<observer>=<value as int>"
};

template <class T>
std::string Call(const char* who, T v) {
  return std::string(who) + "=" + std::to_string(static_cast<int64_t>(v));
}

template <class T>
class KAVLiveDataTyped : public ::testing::Test {
 protected:
  using Data = KAVLiveData<T>;
  Journal<T> j;
  const T loaded = Values<T>::Loaded();
  const T assigned = Values<T>::Assigned();

  Data MakeLoaded() {
    Journal<T>* jp = &j;
    return Data(
        "key", [jp](Data& d) { jp->saved.push_back(d.Get()); },
        [jp](Data&) {
          ++jp->loads;
          return Values<T>::Loaded();
        });
  }
  typename Data::Callback Observer(const char* who) {
    Journal<T>* jp = &j;
    return [jp, who](T v) { jp->calls.push_back(Call(who, v)); };
  }
};

using ValueTypes = ::testing::Types<bool, int32_t, int64_t, float, double, Mode>;
TYPED_TEST_SUITE(KAVLiveDataTyped, ValueTypes);

TYPED_TEST(KAVLiveDataTyped, LoadsOnceOnFirstReadAndSetReplacesIt) {
  auto d = this->MakeLoaded();
  EXPECT_EQ(this->j.loads, 0);
  EXPECT_EQ(d.Get(), this->loaded);
  EXPECT_EQ(this->j.loads, 1);
  EXPECT_EQ(d.Get(), this->loaded);
  EXPECT_EQ(this->j.loads, 1);
  d.Set(this->assigned);
  EXPECT_EQ(d.Get(), this->assigned);
  EXPECT_EQ(this->j.loads, 1);
}

TYPED_TEST(KAVLiveDataTyped, BindingLoadsThenCallsOnlyTheNewObserverOnce) {
  auto d = this->MakeLoaded();
  engine::Connection bound1 = d.Binding(this->Observer("a"));
  EXPECT_EQ(this->j.loads, 1);
  EXPECT_EQ(this->j.calls, std::vector<std::string>{Call("a", this->loaded)});
  engine::Connection bound2 = d.Binding(this->Observer("b"));
  EXPECT_EQ(this->j.calls, (std::vector<std::string>{Call("a", this->loaded), Call("b", this->loaded)}));
  EXPECT_EQ(this->j.loads, 1);
}

TYPED_TEST(KAVLiveDataTyped, SetSavesOnceAndNotifiesOnlyWhenAsked) {
  auto d = this->MakeLoaded();
  engine::Connection bound3 = d.Binding(this->Observer("a"));
  engine::Connection bound4 = d.Binding(this->Observer("b"));
  this->j.calls.clear();

  d.Set(this->assigned);
  d.Set(this->loaded, false);
  EXPECT_EQ(this->j.saved, (std::vector<TypeParam>{this->assigned, this->loaded}));
  EXPECT_TRUE(this->j.calls.empty());

  d.Set(this->assigned, true);
  EXPECT_EQ(this->j.saved.size(), 3u);
  EXPECT_EQ(this->j.calls, (std::vector<std::string>{Call("a", this->assigned), Call("b", this->assigned)}));
}

// A Set before the first read used to be overwritten by the pending load when the save read the
// value back, so the stored value was written again and the new one was lost.
TYPED_TEST(KAVLiveDataTyped, SetBeforeFirstReadDropsThePendingLoad) {
  auto d = this->MakeLoaded();
  d.Set(this->assigned);
  EXPECT_EQ(this->j.saved, std::vector<TypeParam>{this->assigned});
  EXPECT_EQ(d.Get(), this->assigned);
  EXPECT_EQ(this->j.loads, 0);
  EXPECT_TRUE(d.IsLoaded());
}

TYPED_TEST(KAVLiveDataTyped, WithoutFunctionsHoldsWhatWasSetAndStartsAtZero) {
  KAVLiveData<TypeParam> d("plain");
  EXPECT_EQ(d.Get(), TypeParam{});
  d.Set(this->loaded);
  EXPECT_EQ(d.Get(), this->loaded);
  d.Set(this->assigned, true);  // no save, no observers: nothing to call
  EXPECT_EQ(d.Get(), this->assigned);
}

// ---------------------------------------------------------------- observers (int)

struct Watcher {
  std::vector<int>* seen;
  void On(int v) { seen->push_back(v); }
};

class KAVLiveDataObservers : public ::testing::Test {
 protected:
  std::vector<std::string> calls;
  int loads = 0;
  KAVLiveData<int> data{"score", nullptr, [this](KAVLiveData<int>&) {
                          ++loads;
                          return 7;
                        }};
  KAVLiveData<int>::Callback Observer(const char* who) {
    auto* c = &calls;
    return [c, who](int v) { c->push_back(Call(who, v)); };
  }
};

TEST_F(KAVLiveDataObservers, SameCallbackBoundTwiceRunsTwiceAndUnbindsOneAtATime) {
  auto a = Observer("a");
  engine::Connection bound5 = data.Binding(a);
  engine::Connection bound6 = data.Binding(a);
  calls.clear();
  data.Notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"a=7", "a=7"}));
  data.UnBinding(a);
  calls.clear();
  data.Notify();
  EXPECT_EQ(calls, std::vector<std::string>{"a=7"});
  EXPECT_EQ(data.ObserverCount(), 1u);
}

TEST_F(KAVLiveDataObservers, UnbindingMatchesAFreshBindingOfTheSameMethod) {
  std::vector<int> seen, other;
  Watcher w{&seen}, x{&other};
  engine::Connection bound7 = data.Binding(engine::Bind(&w, &Watcher::On));
  engine::Connection bound8 = data.Binding(engine::Bind(&x, &Watcher::On));

  data.UnBinding(engine::Bind(&w, &Watcher::On));
  data.UnBinding(Observer("never bound"));
  EXPECT_EQ(data.ObserverCount(), 1u);
  data.Set(8, true);
  EXPECT_EQ(seen, std::vector<int>{7});
  EXPECT_EQ(other, (std::vector<int>{7, 8}));
}

TEST_F(KAVLiveDataObservers, NotifyWithoutObserversStillLoads) {
  data.Notify();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(data.Get(), 7);
  EXPECT_EQ(loads, 1);
}

TEST_F(KAVLiveDataObservers, ObserverThatSetsAgainMakesTheRestOfTheWalkSeeTheNewValue) {
  std::vector<std::string>* c = &calls;
  KAVLiveData<int>* d = &data;
  engine::Connection first = data.Binding([c, d](int v) {
    c->push_back(Call("a", v));
    if (v == 1) d->Set(2, true);
  });
  engine::Connection bound9 = data.Binding(Observer("b"));
  engine::Connection bound10 = data.Binding(Observer("c"));
  calls.clear();
  data.Set(1, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"a=1", "a=2", "b=2", "c=2", "b=2", "c=2"}));
}

// Removing the observer being called used to shift the next one into its slot, so the walk
// skipped it.
struct SelfRemover {
  KAVLiveData<int>* data;
  std::vector<std::string>* calls;
  bool armed = false;
  void On(int v) {
    calls->push_back(Call("r", v));
    if (armed) data->UnBinding(engine::Bind(this, &SelfRemover::On));
  }
};

TEST_F(KAVLiveDataObservers, ObserverRemovedDuringTheWalkDoesNotMakeTheNextOneMiss) {
  SelfRemover r{&data, &calls};
  engine::Connection bound11 = data.Binding(engine::Bind(&r, &SelfRemover::On));
  engine::Connection bound12 = data.Binding(Observer("b"));
  engine::Connection bound13 = data.Binding(Observer("c"));
  r.armed = true;
  calls.clear();
  data.Set(4, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"r=4", "b=4", "c=4"}));
  EXPECT_EQ(data.ObserverCount(), 2u);
  calls.clear();
  data.Notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"b=4", "c=4"}));
}

// An observer bound by another observer during a walk used to be called twice: once by
// Binding and once more by the walk that reached its new slot.
TEST_F(KAVLiveDataObservers, ObserverBoundDuringTheWalkIsToldOnceAndJoinsTheNextWalk) {
  std::vector<std::string>* c = &calls;
  KAVLiveData<int>* d = &data;
  bool bound = false;
  engine::Connection late;
  engine::Connection first = data.Binding([c, d, &bound, &late, this](int v) {
    c->push_back(Call("a", v));
    if (!bound && v == 3) {
      bound = true;
      late = d->Binding(Observer("late"));
    }
  });
  engine::Connection bound15 = data.Binding(Observer("b"));
  calls.clear();
  data.Set(3, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"a=3", "late=3", "b=3"}));
  calls.clear();
  data.Notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"a=3", "b=3", "late=3"}));
}

// A binding ends with its connection, whichever of the value and the connection goes first, and
// only that binding ends: the same observer bound again, and one unbound by hand, are not touched.
TEST_F(KAVLiveDataObservers, TheConnectionEndsExactlyItsBindingWhicheverSideGoesFirst) {
  auto a = Observer("a");
  engine::Connection one = data.Binding(a);
  engine::Connection two = data.Binding(a);
  engine::Connection b = data.Binding(Observer("b"));
  one.Disconnect();
  calls.clear();
  data.Notify();
  EXPECT_EQ(calls, (std::vector<std::string>{"a=7", "b=7"}));
  data.UnBinding(a);  // the binding of `two`, whose connection then ends nothing
  EXPECT_EQ(data.ObserverCount(), 1u);
  two.Disconnect();
  EXPECT_EQ(data.ObserverCount(), 1u);
  EXPECT_TRUE(b.connected());

  std::vector<std::string> seen;
  engine::Connection kept;
  {
    auto original = std::make_unique<KAVLiveData<int>>("moved");
    kept = original->Binding([&seen](int x) { seen.push_back(Call("m", x)); });
    KAVLiveData<int> moved(std::move(*original));
    original.reset();
    moved.Set(5, true);
    EXPECT_TRUE(kept.connected()) << "the connection follows the value where it moves";
    kept.Disconnect();
    moved.Set(6, true);
    kept = moved.Binding([&seen](int x) { seen.push_back(Call("n", x)); });
  }
  EXPECT_FALSE(kept.connected()) << "the value went first";
  kept.Disconnect();
  EXPECT_EQ(seen, (std::vector<std::string>{"m=0", "m=5", "n=6"}));
}

TEST_F(KAVLiveDataObservers, NullObserverIsNotBound) {
  engine::Connection bound16 = data.Binding(nullptr);
  EXPECT_EQ(data.ObserverCount(), 0u);
  data.Notify();  // must not call through an empty delegate
  EXPECT_EQ(loads, 1);
}

TEST_F(KAVLiveDataObservers, LoadThatThrowsStaysPendingAndIsRetried) {
  int attempts = 0;
  KAVLiveData<int> flaky("flaky", nullptr, [&attempts](KAVLiveData<int>&) -> int {
    if (++attempts == 1) throw std::runtime_error("store busy");
    return 5;
  });
  EXPECT_THROW(flaky.Get(), std::runtime_error);
  EXPECT_FALSE(flaky.IsLoaded());
  EXPECT_EQ(flaky.Get(), 5);
  EXPECT_EQ(attempts, 2);
}

}  // namespace
