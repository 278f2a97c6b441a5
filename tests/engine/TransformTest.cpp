// Kept world values of transforms (they follow every change above them, as if worked out
// afresh) and the children lists (sibling order through removals, moves and destruction).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/GameObject.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;

namespace {

// A grandparent, a parent and two children (one stretched over the parent, one anchored at its
// corner, so both the parent's size and its anchors reach them), and a second root to move
// things under.
struct Tree {
  RectTransform *grand, *parent, *stretched, *corner, *other;
  explicit Tree(World& w) {
    auto rect = [&](const char* name, Transform* under) { return w.CreateGameObject(name, under, true)->rectTransform(); };
    grand = rect("Grand", nullptr);
    grand->SetLocalPosition({100, 200, 0});
    grand->SetSizeDelta({800, 600});
    parent = rect("Parent", grand);
    parent->SetAnchorMin({0.25f, 0.25f});
    parent->SetAnchorMax({0.75f, 0.5f});
    parent->SetSizeDelta({20, 10});
    parent->SetAnchoredPosition({5, -7});
    stretched = rect("Stretched", parent);
    stretched->SetAnchorMin({0, 0});
    stretched->SetAnchorMax({1, 1});
    stretched->SetSizeDelta({-10, -10});
    corner = rect("Corner", parent);
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetPivot({0, 0});
    corner->SetSizeDelta({30, 40});
    other = rect("Other", nullptr);
    other->SetLocalPosition({-50, 25, 3});
    other->SetLocalRotation(Quat::FromEulerZ(30));
    other->SetLocalScale({2, 0.5f, 1});
  }
  std::vector<RectTransform*> all() const { return {grand, parent, stretched, corner, other}; }
};

// Every world value of a transform, bit for bit.
struct Placement {
  Vec3 position, lossyScale, local;
  Quat rotation;
  Rect rect, worldRect;
  Vec3 point;  // a local point taken to the world
  explicit Placement(const RectTransform* t)
      : position(t->position()),
        lossyScale(t->lossyScale()),
        local(t->localPosition()),
        rotation(t->rotation()),
        rect(t->rect()),
        worldRect(t->worldRect()),
        point(t->TransformPoint({3, -4, 0})) {}
  bool operator==(const Placement& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

std::vector<Placement> Read(const Tree& t) {
  std::vector<Placement> out;
  for (RectTransform* rt : t.all()) out.emplace_back(rt);
  return out;
}

TEST(TransformTest, KeptWorldValuesFollowEveryChangeAboveThem) {
  struct Case {
    const char* what;
    void (*change)(Tree&);
  };
  const Case cases[] = {
      {"grandparent moved", [](Tree& t) { t.grand->SetLocalPosition({-30, 40, 2}); }},
      {"grandparent rotated", [](Tree& t) { t.grand->SetLocalRotation(Quat::FromEulerZ(45)); }},
      {"grandparent scaled", [](Tree& t) { t.grand->SetLocalScale({1.5f, 3, 1}); }},
      {"grandparent resized", [](Tree& t) { t.grand->SetSizeDelta({1000, 200}); }},
      {"parent placed in the world", [](Tree& t) { t.parent->SetPosition({7, 8, 9}); }},
      {"parent rotated in the world", [](Tree& t) { t.parent->SetRotation(Quat::FromEulerZ(-60)); }},
      {"parent anchors", [](Tree& t) { t.parent->SetAnchorMax({1, 1}); }},
      {"parent anchor min", [](Tree& t) { t.parent->SetAnchorMin({0, 0.1f}); }},
      {"parent pivot", [](Tree& t) { t.parent->SetPivot({0, 1}); }},
      {"parent size", [](Tree& t) { t.parent->SetSizeDelta({300, -50}); }},
      {"parent offset", [](Tree& t) { t.parent->SetOffsetMax({60, 70}); }},
      {"parent anchored position", [](Tree& t) { t.parent->SetAnchoredPosition({-90, 12}); }},
      {"parent depth", [](Tree& t) { t.parent->SetZ(-4); }},
      {"parent re-parented, local kept", [](Tree& t) { t.parent->SetParent(t.other, false); }},
      {"parent re-parented, world kept", [](Tree& t) { t.parent->SetParent(t.other, true); }},
      {"parent made a root", [](Tree& t) { t.parent->SetParent(nullptr, false); }},
      {"new parent moved after the move", [](Tree& t) {
         t.parent->SetParent(t.other, false);
         t.other->SetLocalScale({-1, 1, 1});
       }},
      {"child re-parented", [](Tree& t) { t.corner->SetParent(t.other, true); }},
      {"parent fields loaded", [](Tree& t) {
         std::vector<std::string> errors;
         Json node = Json::parse(R"({"size": [150, 250], "pivot": [1, 0], "rotationZ": 10})");
         JsonReader reader(t.parent->world(), node, "test.json", "$", nullptr, &errors);
         t.parent->Fields(reader);
         ASSERT_TRUE(errors.empty()) << errors.front();
       }},
  };
  for (const Case& c : cases) {
    MemoryPreferenceStore prefs;
    World warm{WorldConfig{&prefs}}, cold{WorldConfig{&prefs}};
    Tree a(warm), b(cold);
    const std::vector<Placement> before = Read(a);  // every value kept
    const uint64_t version = warm.layoutVersion();
    c.change(a);
    c.change(b);  // b works everything out for the first time
    const std::vector<Placement> after = Read(a), fresh = Read(b);
    EXPECT_GT(warm.layoutVersion(), version) << c.what;
    EXPECT_NE(before, after) << c.what << ": the change moves something";
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i], fresh[i]) << c.what << ": " << a.all()[i]->gameObject()->name;
  }
}

TEST(TransformTest, SettingWhatIsThereAlreadyKeepsTheLayoutVersion) {
  MemoryPreferenceStore prefs;
  World w{WorldConfig{&prefs}};
  Tree t(w);
  Read(t);
  const uint64_t version = w.layoutVersion();
  t.parent->SetSizeDelta(t.parent->sizeDelta());
  t.parent->SetAnchoredPosition(t.parent->anchoredPosition());
  t.grand->SetLocalPosition(t.grand->localPosition());
  t.other->SetLocalRotation(t.other->localRotation());
  t.corner->SetSiblingIndex(0);  // order only: nothing moves
  EXPECT_EQ(w.layoutVersion(), version);
  t.parent->SetSizeDelta({-0.0f, 10});  // -0 over 20: a change, and a kept -0 is not mistaken for 0
  EXPECT_GT(w.layoutVersion(), version);
}

std::vector<std::string> Names(const Transform* parent) {
  std::vector<std::string> out;
  for (Transform* c : parent->children()) out.push_back(c->gameObject()->name);
  return out;
}

// Removals leave holes that the list closes up later; order, indexes and lookups never see them.
TEST(TransformTest, ChildrenKeepSiblingOrderThroughRemovalsMovesAndDestruction) {
  MemoryPreferenceStore prefs;
  World w{WorldConfig{&prefs}};
  Transform* parent = w.CreateGameObject("Parent")->transform();
  Transform* elsewhere = w.CreateGameObject("Elsewhere")->transform();
  std::vector<GameObject*> kids;
  for (int i = 0; i < 8; ++i) kids.push_back(w.CreateGameObject("c" + std::to_string(i), parent));
  kids[2]->transform()->SetParent(elsewhere);
  w.DestroyImmediate(kids[5]);
  using V = std::vector<std::string>;
  EXPECT_EQ(Names(parent), (V{"c0", "c1", "c3", "c4", "c6", "c7"}));
  EXPECT_EQ(parent->childCount(), 6);
  EXPECT_EQ(parent->GetChild(2)->gameObject()->name, "c3");
  EXPECT_EQ(kids[6]->transform()->GetSiblingIndex(), 4);
  EXPECT_EQ(parent->Find("c7"), kids[7]->transform());

  kids[7]->transform()->SetSiblingIndex(1);
  kids[0]->transform()->SetAsLastSibling();
  EXPECT_EQ(Names(parent), (V{"c7", "c1", "c3", "c4", "c6", "c0"}));
  for (int i = 0; i < parent->childCount(); ++i) EXPECT_EQ(parent->GetChild(i)->GetSiblingIndex(), i);

  // Take most of them out (the list closes up on the way), then add one at the end.
  for (int i : {1, 3, 4, 6}) kids[i]->transform()->SetParent(elsewhere);
  w.CreateGameObject("c8", parent);
  EXPECT_EQ(Names(parent), (V{"c7", "c0", "c8"}));
  EXPECT_EQ(Names(elsewhere), (V{"c2", "c1", "c3", "c4", "c6"}));
  EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 1);

  // Destroying a parent takes every child with it.
  std::vector<Ref<GameObject>> moved;
  for (int i : {1, 2, 3, 4, 6}) moved.emplace_back(kids[i]);
  w.DestroyImmediate(elsewhere->gameObject());
  for (auto& r : moved) EXPECT_EQ(r.get(), nullptr);
  EXPECT_EQ(Names(parent), (V{"c7", "c0", "c8"}));

  // Scene roots are the same kind of list.
  std::vector<std::string> roots;
  for (GameObject* go : w.AllObjects()) roots.push_back(go->Path());
  EXPECT_EQ(roots, (V{"Parent", "Parent/c7", "Parent/c0", "Parent/c8"}));
  w.CreateGameObject("Root2")->transform()->SetAsFirstSibling();
  EXPECT_EQ(w.AllObjects().front()->name, "Root2");
}

}  // namespace
