// Tests for the object pool (KAVPoolingGameManager and KAVPoolingGameItem): shelf order and
// separation, parking state, timed returns, waiting descendants and placement.
#include "kav/KAVPoolingGameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/TreeBuilder.h"
#include "engine/World.h"
#include "kav/KAVPoolingGameItem.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Transform;
using engine::Vec3;

// Runs a pool manager in a small engine world, set up afresh for each test, and checks it from
// three sides: the manager's shelves and set, the state of the item and its object, and a journal
// of lifecycle steps. Probes on the templates, and so on their clones, write to the journal
// through this pointer, which SetUp aims at the fixture's vector before the first template is
// made. Time passes when Frames steps the world at 1/60 s, so a delay of 1 second is 60 frames.
std::vector<std::string>* g_journal = nullptr;

// Notes its lifecycle steps as "<label>.<step>".
class Probe : public engine::Component {
  ENGINE_COMPONENT(Probe, engine::Component)
 public:
  std::string label = "p";
  void Note(const char* step) {
    if (g_journal) g_journal->push_back(label + "." + step);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Fields(engine::FieldVisitor& v) override { v("label", label); }
};

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_journal = &journal;
    poolObject = world.CreateGameObject("Pool");
    pool = poolObject->AddComponent<KAVPoolingGameManager>();
    canvas = world.CreateGameObject("Canvas")->transform();
    text = MakeTemplate("Text");
  }
  // Runs before the fixture's members are destroyed, so probes that go down with the world find a
  // null pointer and record nothing.
  void TearDown() override { g_journal = nullptr; }

  // A template (not in any scene) with a Probe on its root and on one child; the root sits away
  // from the origin so that placement resets are visible.
  GameObject* MakeTemplate(const std::string& name) {
    engine::TreeBuilder builder(world);
    GameObject* root = builder.NewObject(name, false);
    root->AddComponent<Probe>()->label = name;
    root->transform()->SetLocalPosition({5, 6, 0});
    GameObject* child = builder.NewObject("child", false, root);
    // For "Text" the child's entries read "Text.child.OnDisable", so counting "Text.OnDisable"
    // finds the root's steps alone.
    child->AddComponent<Probe>()->label = name + ".child";
    builder.MarkTemplate(root);
    return root;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.0 / 60);
  }
  static KAVPoolingGameItem* ItemOf(GameObject* go) { return go->GetComponent<KAVPoolingGameItem>(); }
  // Shelves are looked up by the template's key written as decimal text. A template without a
  // shelf and one with an emptied shelf both give 0; a test that must tell them apart looks in
  // CategoryList itself.
  size_t ShelfSize(GameObject* tmpl) {
    auto it = pool->CategoryList.find(std::to_string(KAVPoolingGameManager::KeyOf(tmpl)));
    return it == pool->CategoryList.end() ? 0 : it->second.size();
  }
  int Count(const std::string& entry) const { return static_cast<int>(std::count(journal.begin(), journal.end(), entry)); }
  // Finds a part of an entry, where Count wants the whole entry: "OnDestroy" here matches that
  // step from whichever probe wrote it.
  bool Mentions(const std::string& part) const {
    return std::any_of(journal.begin(), journal.end(), [&](const std::string& e) { return e.find(part) != std::string::npos; });
  }

  // Parked means in the manager's set, flagged as parked and not in use, switched off, and moved
  // beneath the manager. A failed ASSERT leaves this helper but not the calling test, which runs
  // on.
  void ExpectParked(GameObject* go) {
    KAVPoolingGameItem* item = ItemOf(go);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(pool->hashSet.contains(item));
    EXPECT_TRUE(item->IsParked());
    EXPECT_FALSE(item->isUsing);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform()->parent(), poolObject->transform());
  }
  // The counterpart of ExpectParked. It asks for activity in the hierarchy, so the parent has to
  // be active as well, and for the template's key on the item, the same key ShelfSize uses to find
  // the shelf.
  void ExpectInUse(GameObject* go, GameObject* tmpl, Transform* parent) {
    KAVPoolingGameItem* item = ItemOf(go);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(pool->hashSet.contains(item));
    EXPECT_TRUE(item->isUsing);
    EXPECT_FALSE(item->isWaitingForDestroy);
    EXPECT_EQ(item->key, KAVPoolingGameManager::KeyOf(tmpl));
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_EQ(go->transform()->parent(), parent);
  }

  // Counts the destroy steps of an item's object. The counts outlive the world, whose teardown
  // destroys (and so notifies) whatever is left.
  void CountDestroySteps(GameObject* go) {
    auto* counts = &destroySteps;
    // The handler holds the map's address and uses the object pointer purely as a key, without
    // reading the object, so it can run while that object is being destroyed. A count not yet in
    // the map starts at 0.
    ItemOf(go)->destroyEvent += [counts, go] { ++(*counts)[go]; };
  }

  // Members are destroyed in reverse order, so the journal, the counts and the preferences must
  // stay above the world: its teardown still raises destroy events that write the counts, and it
  // was given the address of the preferences.
  std::vector<std::string> journal;
  std::map<const GameObject*, int> destroySteps;
  engine::MemoryPreferenceStore prefs;
  engine::World world{engine::WorldConfig{&prefs}};
  // Plain pointers to objects that belong to the world. A test that destroys the pool object must
  // not use poolObject or pool after that.
  GameObject* poolObject = nullptr;
  KAVPoolingGameManager* pool = nullptr;
  Transform* canvas = nullptr;
  GameObject* text = nullptr;
};

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(PoolTest, FirstManagerBecomesInstance) {
  EXPECT_EQ(KAVPoolingGameManager::Instance(world), pool);
  auto* second = world.CreateGameObject("Pool2")->AddComponent<KAVPoolingGameManager>();
  EXPECT_EQ(KAVPoolingGameManager::Instance(world), pool);
  world.DestroyImmediate(poolObject);
  // The second manager is still alive here, yet it does not move up into the empty place; the next
  // one to be created takes it.
  EXPECT_EQ(KAVPoolingGameManager::Instance(world), nullptr);
  auto* third = world.CreateGameObject("Pool3")->AddComponent<KAVPoolingGameManager>();
  EXPECT_EQ(KAVPoolingGameManager::Instance(world), third);
  EXPECT_NE(second, third);
}

TEST_F(PoolTest, NewCloneCarriesAnItemAndSitsAtTheParentsOrigin) {
  GameObject* a = pool->GenerateObject(text, canvas);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, text);
  ExpectInUse(a, text, canvas);
  // The template's root sits at (5, 6, 0), so a clone that kept the template's own position would
  // fail here.
  ExpectNear(a->transform()->localPosition(), Vec3::Zero());
  // The label was set on the template's probe after it was added, so this shows that the clone
  // takes over field values instead of starting from the default "p".
  EXPECT_EQ(a->GetComponent<Probe>()->label, "Text");
  ASSERT_EQ(a->transform()->childCount(), 1);
  EXPECT_TRUE(a->transform()->GetChild(0)->gameObject()->activeInHierarchy());
}

TEST_F(PoolTest, ParkedClonesComeBackFirstInFirstOut) {
  GameObject* a = pool->GenerateObject(text, canvas);
  GameObject* b = pool->GenerateObject(text, canvas);
  ASSERT_NE(a, b);
  // Taken while both clones exist. The same count at the end shows that the two later calls reused
  // them and made nothing new.
  const size_t objects = world.ObjectCount();
  pool->DestroyObject(a);
  pool->DestroyObject(b);
  ExpectParked(a);
  ExpectParked(b);
  EXPECT_EQ(pool->hashSet.size(), 2u);
  EXPECT_EQ(ShelfSize(text), 2u);

  // The object returned first comes out first; a shelf that worked as a stack would give b here.
  EXPECT_EQ(pool->GenerateObject(text, canvas), a);
  EXPECT_EQ(pool->GenerateObject(text, canvas), b);
  ExpectInUse(a, text, canvas);
  ExpectInUse(b, text, canvas);
  EXPECT_TRUE(pool->hashSet.empty());
  EXPECT_EQ(world.ObjectCount(), objects);
}

TEST_F(PoolTest, TemplatesNeverGetEachOthersClones) {
  GameObject* spark = MakeTemplate("Spark");
  GameObject* a = pool->GenerateObject(text, canvas);
  pool->DestroyObject(a);
  // At this point a is parked and Spark has no clone of its own, so a pool with one common shelf
  // would hand out a.
  GameObject* s = pool->GenerateObject(spark, canvas);
  EXPECT_NE(s, a);
  EXPECT_EQ(s->GetComponent<Probe>()->label, "Spark");
  ExpectInUse(s, spark, canvas);
  ExpectParked(a);
  pool->DestroyObject(s);
  EXPECT_EQ(ShelfSize(text), 1u);
  EXPECT_EQ(ShelfSize(spark), 1u);
  EXPECT_EQ(pool->GenerateObject(text, canvas), a);
  EXPECT_EQ(pool->GenerateObject(spark, canvas), s);
}

TEST_F(PoolTest, ReturningTwiceParksOnce) {
  GameObject* a = pool->GenerateObject(text, canvas);
  pool->DestroyObject(a);
  pool->DestroyObject(a);
  pool->DestroyObject(ItemOf(a), true);
  pool->DestroyObject(a, 0.5f);  // already parked: nothing is left waiting
  // Sixty frames run well past the 0.5 s delay, which would have ended at frame 30, so a timer
  // left behind would have shown itself by now.
  Frames(60);
  EXPECT_EQ(pool->hashSet.size(), 1u);
  EXPECT_EQ(ShelfSize(text), 1u);
  EXPECT_EQ(Count("Text.OnDisable"), 1);
  EXPECT_EQ(pool->GenerateObject(text, canvas), a);
  // If the repeated returns had shelved the object more than once, this call would hand a to a
  // second user while the first still holds it.
  GameObject* b = pool->GenerateObject(text, canvas);
  EXPECT_NE(b, a);
  EXPECT_EQ(ShelfSize(text), 0u);
}

TEST_F(PoolTest, EmptyOrMissingShelfGivesNothing) {
  const int key = KAVPoolingGameManager::KeyOf(text);
  EXPECT_EQ(pool->_Get(key), nullptr);
  GameObject* a = pool->GenerateObject(text, canvas);
  pool->DestroyObject(a);
  // Taking an item removes it from its shelf, so the next call with the same key finds nothing.
  // The emptied shelf itself stays in the map, as the last check shows.
  EXPECT_EQ(pool->_Get(key), ItemOf(a));
  EXPECT_EQ(pool->_Get(key), nullptr);
  EXPECT_EQ(pool->CategoryList.count(std::to_string(key)), 1u);
}

TEST_F(PoolTest, LaterTimedReturnReplacesTheEarlierOne) {
  GameObject* a = pool->GenerateObject(text, canvas);
  CountDestroySteps(a);
  pool->DestroyObject(a, 1);
  Frames(30);
  pool->DestroyObject(a, 1);
  EXPECT_TRUE(ItemOf(a)->isWaitingForDestroy);
  // The first deadline is frame 60 and the second is 30 + 60 = 90. These frames lead to frame 89,
  // where the object must still be out; the single frame after them brings it back.
  Frames(59);  // past the first deadline, just short of the second
  EXPECT_FALSE(pool->hashSet.contains(ItemOf(a)));
  EXPECT_TRUE(a->activeInHierarchy());
  Frames(1);
  ExpectParked(a);
  Frames(120);
  EXPECT_EQ(pool->hashSet.size(), 1u);
  EXPECT_EQ(Count("Text.OnDisable"), 1);
  EXPECT_EQ(destroySteps[a], 1);  // a timed return runs the item's own destroy step, once
}

TEST_F(PoolTest, GenerateWithLifetimeReturnsAfterIt) {
  GameObject* a = pool->GenerateObject(text, canvas, 0.5f);
  // A lifetime of 0.5 s is 30 frames: after 29 the object is still in use, and one more parks it.
  Frames(29);
  EXPECT_TRUE(ItemOf(a)->isUsing);
  Frames(1);
  ExpectParked(a);
  // Handed out again, the object is no longer waiting and stays out.
  EXPECT_EQ(pool->GenerateObject(text, canvas), a);
  Frames(60);
  ExpectInUse(a, text, canvas);
}

TEST_F(PoolTest, TimedReturnOfAnInactiveObjectHappensAtOnce) {
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scope(&sink);
  GameObject* a = pool->GenerateObject(text, canvas);
  a->SetActive(false);
  pool->DestroyObject(a, 1);
  // No frame has run since the return was asked for, so the one-second delay was dropped, not
  // waited out.
  ExpectParked(a);
  EXPECT_EQ(sink.CountContaining("cannot wait"), 1);
}

TEST_F(PoolTest, ReusedObjectKeepsTheScaleItWasParkedWith) {
  GameObject* a = pool->GenerateObject(text, canvas);
  a->transform()->SetLocalScale({2, 3, 1});
  a->transform()->SetLocalPosition({40, 50, 0});
  pool->DestroyObject(a);
  ASSERT_EQ(pool->GenerateObject(text, canvas), a);
  // Position is reset on reuse but scale is not, so code that scales a pooled object has to set
  // the scale again when it gets one back.
  ExpectNear(a->transform()->localScale(), {2, 3, 1});
  ExpectNear(a->transform()->localPosition(), Vec3::Zero());
  // The shelf is empty because a is in use, so this is a new clone. Its scale of 1 shows that the
  // change stayed with the one object and did not reach the template.
  GameObject* fresh = pool->GenerateObject(text, canvas);
  ExpectNear(fresh->transform()->localScale(), {1, 1, 1});
}

TEST_F(PoolTest, ObjectNotMadeByThePoolIsDestroyed) {
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scope(&sink);
  // A Ref reads as null once its object is destroyed, which lets the test ask about objects that a
  // plain pointer could no longer name.
  engine::Ref<GameObject> now = world.CreateGameObject("plain");
  engine::Ref<GameObject> later = world.CreateGameObject("plain timed");
  pool->DestroyObject(now.get());
  pool->DestroyObject(later.get(), 1);
  EXPECT_EQ(sink.CountContaining("not made by the pool"), 1);  // only the timed form is a misuse
  Frames(1);
  EXPECT_EQ(now.get(), nullptr);
  EXPECT_NE(later.get(), nullptr);
  // With the frame above this makes 60 frames, the full second asked for.
  Frames(59);
  EXPECT_EQ(later.get(), nullptr);
  EXPECT_TRUE(pool->hashSet.empty());
  // An object from outside the pool must not leave even an empty shelf behind.
  EXPECT_TRUE(pool->CategoryList.empty());
}

TEST_F(PoolTest, TimedReturnAlsoReturnsWaitingDescendants) {
  GameObject* spark = MakeTemplate("Spark");
  GameObject* holder = pool->GenerateObject(text, canvas);
  GameObject* waiting = pool->GenerateObject(spark, holder->transform());
  GameObject* idle = pool->GenerateObject(spark, holder->transform());
  for (GameObject* go : {holder, waiting, idle}) CountDestroySteps(go);

  pool->DestroyObject(waiting, 5);
  pool->DestroyObject(holder, 1);
  Frames(60);
  ExpectParked(holder);
  ExpectParked(waiting);  // taken out from under the holder onto its own shelf
  // The idle child had no timed return pending, so it stays under the holder and still counts as
  // in use, although it is now inactive along with its parent.
  EXPECT_EQ(idle->transform()->parent(), holder->transform());
  EXPECT_TRUE(ItemOf(idle)->isUsing);
  EXPECT_FALSE(pool->hashSet.contains(ItemOf(idle)));
  EXPECT_EQ(destroySteps[holder], 1);
  EXPECT_EQ(destroySteps[waiting], 1);
  EXPECT_EQ(destroySteps[idle], 0);

  // The run reaches frame 360, past the frame 300 at which the 5 s timer would have fired and run
  // the destroy step a second time.
  Frames(300);  // the descendant's own timer was cancelled by parking
  EXPECT_EQ(destroySteps[waiting], 1);
  EXPECT_EQ(pool->hashSet.size(), 2u);
  EXPECT_EQ(ShelfSize(spark), 1u);
  EXPECT_FALSE(Mentions("OnDestroy"));
}

TEST_F(PoolTest, ImmediateReturnAlsoReturnsWaitingDescendantsButSkipsItsOwnDestroyStep) {
  GameObject* spark = MakeTemplate("Spark");
  GameObject* holder = pool->GenerateObject(text, canvas);
  GameObject* waiting = pool->GenerateObject(spark, holder->transform());
  for (GameObject* go : {holder, waiting}) CountDestroySteps(go);
  pool->DestroyObject(waiting, 5);
  pool->DestroyObject(holder);
  ExpectParked(holder);
  ExpectParked(waiting);
  // An untimed return does not raise the holder's own destroyEvent, while a timed one does, as the
  // count of 1 in the test before shows. The waiting descendant gets its step in both cases.
  EXPECT_EQ(destroySteps[holder], 0);
  EXPECT_EQ(destroySteps[waiting], 1);
}

TEST_F(PoolTest, ParkedObjectsAreDisabledNotDestroyed) {
  GameObject* a = pool->GenerateObject(text, canvas);
  Frames(1);
  // Drops the entries written while the clone was made, so the exact comparisons below see the
  // parking and reuse steps alone, root before child.
  journal.clear();
  pool->DestroyObject(a);
  EXPECT_EQ(journal, (std::vector<std::string>{"Text.OnDisable", "Text.child.OnDisable"}));
  journal.clear();
  ASSERT_EQ(pool->GenerateObject(text, canvas), a);
  EXPECT_EQ(journal, (std::vector<std::string>{"Text.OnEnable", "Text.child.OnEnable"}));
  journal.clear();
  pool->DestroyObject(a, 0.25f);
  // The 0.25 s delay is 15 frames; the other 15 would reveal a second disable.
  Frames(30);
  ExpectParked(a);
  EXPECT_EQ(journal, (std::vector<std::string>{"Text.OnDisable", "Text.child.OnDisable"}));
}

TEST_F(PoolTest, ParkedObjectDestroyedByTheEngineLeavesItsShelf) {
  struct Case {
    const char* what;
    bool deferred;
  };
  for (const Case c : {Case{"at once", false}, Case{"end of frame", true}}) {
    SCOPED_TRACE(c.what);
    GameObject* a = pool->GenerateObject(text, canvas);
    pool->DestroyObject(a);
    ASSERT_EQ(pool->hashSet.size(), 1u);
    if (c.deferred) {
      world.Destroy(a);
      Frames(1);
    } else {
      world.DestroyImmediate(a);
    }
    EXPECT_TRUE(pool->hashSet.empty());
    EXPECT_EQ(ShelfSize(text), 0u);
    GameObject* b = pool->GenerateObject(text, canvas);
    ASSERT_NE(b, nullptr);
    ExpectInUse(b, text, canvas);
    // Destroying b leaves the shelf empty and no clone in use, so the second case starts from the
    // same state as the first.
    world.DestroyImmediate(b);
  }
}

// A clone made inactive never woke, so its destroy step does not take it off the shelf; until the
// frame ends its memory is still there, and the pool must not hand it out again.
TEST_F(PoolTest, AParkedCloneDestroyedInTheFrameIsNotHandedOutAgain) {
  engine::Ref<GameObject> parked, handedOut;
  // Posted work runs inside the frame, which puts the destroy and the next request in one frame,
  // before the clone's memory is released.
  world.dispatcher().Post([&] {
    parked = pool->GenerateInactive(text, canvas);
    pool->DestroyObject(parked.get());
    world.DestroyImmediate(parked.get());
    handedOut = pool->GenerateObject(text, canvas);
  });
  Frames(1);
  EXPECT_FALSE(parked);
  // A Ref to a destroyed object tests false, so handing out the dead clone shows up here once the
  // frame has ended.
  ASSERT_TRUE(handedOut) << "the destroyed clone was handed out";
  ExpectInUse(handedOut.get(), text, canvas);
}

TEST_F(PoolTest, DestroyingThePoolTakesTheParkedObjectsWithIt) {
  GameObject* a = pool->GenerateObject(text, canvas);
  GameObject* b = pool->GenerateObject(text, canvas);
  engine::Ref<GameObject> parked = a;
  pool->DestroyObject(a);
  world.DestroyImmediate(poolObject);
  // Parking had moved a beneath the pool object, so it went down with its parent; b sits under the
  // canvas and lives on.
  EXPECT_EQ(parked.get(), nullptr);
  EXPECT_EQ(KAVPoolingGameManager::Instance(world), nullptr);
  EXPECT_TRUE(b->IsAlive());
  EXPECT_FALSE(ItemOf(b)->IsParked());
}

TEST_F(PoolTest, PlacedFormsPutNewAndReusedObjectsAtTheWorldPlacement) {
  Transform* offset = world.CreateGameObject("Offset")->transform();
  offset->SetLocalPosition({100, 50, 0});
  offset->SetLocalRotation(Quat::FromEulerZ(90));
  const Vec3 where{10, 20, 0};
  const Quat turn = Quat::FromEulerZ(30);

  struct Case {
    const char* what;
    Transform* parent;  // expected parent
    bool underManager;  // the three-argument form
  };
  const Case cases[] = {
      {"under a rotated parent", offset, false},
      {"as a root", nullptr, false},
      {"under the manager", poolObject->transform(), true},
  };
  GameObject* tmpl = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A template of its own gives each case an empty shelf, so round 0 has to make a clone and
    // round 1 finds the one parked at the end of round 0.
    tmpl = MakeTemplate(c.what);
    GameObject* first = nullptr;
    for (int round = 0; round < 2; ++round) {  // a new clone, then the same object reused
      SCOPED_TRACE(round == 0 ? "new" : "reused");
      GameObject* go = c.underManager ? pool->GenerateObject(tmpl, where, turn) : pool->GenerateObject(tmpl, where, turn, c.parent);
      ASSERT_NE(go, nullptr);
      EXPECT_EQ(go->transform()->parent(), c.parent);
      EXPECT_TRUE(go->activeInHierarchy());
      EXPECT_TRUE(ItemOf(go)->isUsing);
      // Under the offset parent, taking positive turns from +x toward +y, this place needs a local
      // position of (-30, 90, 0) and a local turn of -60 degrees. Writing the arguments as local
      // values would fail.
      ExpectNear(go->transform()->position(), where);
      EXPECT_NEAR(go->transform()->rotation().EulerZ(), 30, 1e-3);
      if (round == 0) first = go;
      else EXPECT_EQ(go, first);
      pool->DestroyObject(go);
    }
  }
  // The plain form puts a reused object back at its parent's origin.
  GameObject* go = pool->GenerateObject(tmpl, offset);
  // An empty shelf shows that the clone parked by the last case was taken, so the checks below see
  // a reused object whose earlier placement was cleared.
  EXPECT_EQ(ShelfSize(tmpl), 0u);
  ExpectNear(go->transform()->localPosition(), Vec3::Zero());
  EXPECT_NEAR(go->transform()->localRotation().EulerZ(), 0, 1e-3);
  ExpectNear(go->transform()->position(), {100, 50, 0});
}

TEST_F(PoolTest, MissingTemplateMakesNothing) {
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scope(&sink);
  EXPECT_EQ(pool->GenerateObject(nullptr, canvas), nullptr);
  EXPECT_EQ(pool->GenerateObject(nullptr, Vec3{}, Quat{}), nullptr);
  EXPECT_EQ(sink.CountContaining("template is missing"), 2);
}

}  // namespace
