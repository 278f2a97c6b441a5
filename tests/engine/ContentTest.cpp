// Content files: every error names the file and the JSON path, and a rejected file leaves
// nothing behind in the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Content.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Loads small JSON scenes and templates, written to a temporary content directory, into a real
// World and checks what arrives or which errors come back. The component types here supply fields
// of many kinds, and the fixture registers them, because the loader finds a component by the type
// name in the JSON. A test builds JSON text, writes it, loads it, and then compares the fields or
// the collected error strings. Tests of refused files also compare the world's object count before
// and after the load, so a half-built scene would show up.
class Mover : public Component {
  ENGINE_COMPONENT(Mover, Component)
 public:
  float speed = 1;
  int lives = 3;
  std::string label;
  Ref<Transform> target;
  Ref<GameObject> prefab;
  // A plain record, not a component: it takes part in loading only through its own Fields, which
  // the visitor reaches through the steps list. That is why an unknown key inside it is reported
  // at a path such as steps[0].when.
  struct Step {
    std::string name;
    float at = 0;
    void Fields(FieldVisitor& v) {
      v("name", name);
      v("at", at);
    }
  };
  std::vector<Step> steps;
  // The strings are the JSON keys. The same list serves loading and DumpFields, so a key missing
  // here would be refused as unknown when read and absent when dumped.
  void Fields(FieldVisitor& v) override {
    v("speed", speed);
    v("lives", lives);
    v("label", label);
    v("target", target);
    v("prefab", prefab);
    v("steps", steps);
  }
};

// References declared required, at the top and inside a list of records, beside optional ones.
class Holder : public Component {
  ENGINE_COMPONENT(Holder, Component)
 public:
  Ref<Transform> anchor;
  Ref<Transform> spare;
  int count = 0;
  // Pairs a required reference with an optional one in the same record, so a slot holding only a
  // badge is an error while one holding only an icon is not.
  struct Slot {
    Ref<GameObject> icon;
    Ref<GameObject> badge;
    void Fields(FieldVisitor& v) {
      v("icon", icon, Required);
      v("badge", badge);
    }
  };
  std::vector<Slot> slots;
  void Fields(FieldVisitor& v) override {
    v("anchor", anchor, Required);
    v("spare", spare);
    v("count", count);
    v("slots", slots);
  }
  // The path given to Error is a suffix: ".count" is appended to the component's own path, giving
  // $.objects[0].components[0].count. This check runs only if the fields were read without error,
  // and its message comes after those for unset required references.
  void Validate(Validator& v) override {
    if (count < 0) v.Error(".count", "negative");
  }
};

class ContentTest : public ::testing::Test {
 protected:
  // Component types must be registered before a scene naming them is loaded, and the content
  // directory must be in the config before the world is built from it.
  void SetUp() override {
    RegisterComponent<Mover>();
    RegisterComponent<Holder>();
    // The process id and the test name keep directories apart when tests run in parallel as
    // separate processes.
    dir = fs::temp_directory_path() / ("tapfield-content-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "Scenes");
    fs::create_directories(dir / "Templates");
    // The speed of 9 differs from Mover's default of 1, so a test reading 9 knows that the value
    // came from this file.
    Write("Templates/Bullet.json", R"({"object": {"name": "Bullet", "components": [{"type": "Mover", "speed": 9}]}})");
    config.prefs = &prefs;
    config.contentDir = dir;
    world = std::make_unique<World>(config);
  }
  // The world goes first, so nothing in it is still alive when its content directory is deleted.
  void TearDown() override {
    world.reset();
    fs::remove_all(dir);
  }
  // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
  // the file closed before a load reads it. An existing file is overwritten, which lets one test
  // reuse S.json for many cases.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // Loads a scene made of one object holding `component`; returns the errors.
  std::vector<std::string> LoadWith(const std::string& component) {
    // The argument is pasted between the brackets of the components list, so it may hold several
    // components separated by commas; they become components[0], components[1] and so on. The
    // child B makes "A/B" a path that resolves, while "A/C" does not.
    Write("Scenes/S.json", R"({"objects": [{"name": "A", "children": [{"name": "B"}], "components": [)" + component + "]}]}");
    std::vector<std::string> errors;
    world->LoadScene("S", &errors);
    return errors;
  }

  fs::path dir;
  MemoryPreferenceStore prefs;
  WorldConfig config;
  std::unique_ptr<World> world;
};

TEST_F(ContentTest, FieldsReferencesAndTemplatesLoad) {
  auto errors = LoadWith(
      R"({"type": "Mover", "speed": 2.5, "lives": 7, "label": "hi", "target": "A/B", "prefab": "@Templates/Bullet",
          "steps": [{"name": "go", "at": 1}, {"name": "stop", "at": 2}]})");
  // The streamed message is evaluated only when the assertion fails, so front() is never called on
  // an empty list.
  ASSERT_TRUE(errors.empty()) << errors.front();
  auto* m = world->Find("A")->GetComponent<Mover>();
  EXPECT_EQ(m->speed, 2.5f);
  EXPECT_EQ(m->lives, 7);
  EXPECT_EQ(m->label, "hi");
  // Scene paths start at the root object's name, and a Transform reference resolves to the
  // transform of the object at that path.
  EXPECT_EQ(m->target.get(), world->Find("A/B")->transform());
  ASSERT_TRUE(m->prefab);
  EXPECT_TRUE(m->prefab->isTemplate());
  EXPECT_EQ(m->prefab->GetComponent<Mover>()->speed, 9);
  ASSERT_EQ(m->steps.size(), 2u);
  EXPECT_EQ(m->steps[1].name, "stop");
  // A clone of the template is a live scene object with the template's fields.
  GameObject* bullet = world->Instantiate(m->prefab.get());
  EXPECT_TRUE(bullet->activeInHierarchy());
  EXPECT_EQ(bullet->GetComponent<Mover>()->speed, 9);
}

TEST_F(ContentTest, DumpWritesFieldsWithReferencesAsPaths) {
  ASSERT_TRUE(LoadWith(R"({"type": "Mover", "speed": 4, "target": "A/B", "steps": [{"name": "go", "at": 1}]})").empty());
  Json dump = DumpFields(world->Find("A")->GetComponent<Mover>());
  EXPECT_EQ(dump["speed"], 4);
  EXPECT_EQ(dump["target"], "A/B");
  // A reference that was never set is written as JSON null, a value the loader also accepts for a
  // reference.
  EXPECT_EQ(dump["prefab"], nullptr);
  EXPECT_EQ(dump["steps"][0]["name"], "go");
}

TEST_F(ContentTest, ErrorsNameFileAndPathAndNothingIsLeft) {
  struct Case {
    const char* component;
    const char* error;
  };
  // Each entry is the start of the expected message, so text that follows it, such as a typo
  // suggestion or the value found, is free to vary.
  const Case cases[] = {
      {R"({"type": "Flyer"})", "content/Scenes/S.json: $.objects[0].components[0].type: unknown component type \"Flyer\""},
      {R"({"type": "Mover", "sped": 2})", "content/Scenes/S.json: $.objects[0].components[0].sped: unknown field \"sped\" of Mover"},
      {R"({"type": "Mover", "speed": "fast"})", "content/Scenes/S.json: $.objects[0].components[0].speed: expected a number"},
      {R"({"type": "Mover", "lives": 2.5})", "content/Scenes/S.json: $.objects[0].components[0].lives: expected an integer"},
      {R"({"type": "Mover", "target": "A/C"})", "content/Scenes/S.json: $.objects[0].components[0].target: no object at path \"A/C\""},
      {R"({"type": "Mover", "prefab": "@Templates/Missing"})",
       "content/Scenes/S.json: $.objects[0].components[0].prefab: template \"Templates/Missing\" could not be loaded"},
      {R"({"type": "Mover", "steps": [{"name": "go", "when": 1}]})",
       "content/Scenes/S.json: $.objects[0].components[0].steps[0].when: unknown field \"when\""},
  };
  // Taken once before all the cases, so objects left behind by any one of them would also make the
  // later comparisons fail.
  size_t before = world->ObjectCount();
  for (const Case& c : cases) {
    auto errors = LoadWith(c.component);
    ASSERT_FALSE(errors.empty()) << c.component;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // error begins with the expected text.
    EXPECT_EQ(errors.front().rfind(c.error, 0), 0u) << errors.front();
    EXPECT_EQ(world->Find("A"), nullptr);
    EXPECT_EQ(world->ObjectCount(), before) << c.component;
  }
}

TEST_F(ContentTest, EveryProblemOfAFileIsReported) {
  auto errors = LoadWith(R"({"type": "Movr"})");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("did you mean \"Mover\"?"), std::string::npos) << errors[0];
  // Two bad fields in components[0] and an unknown type in components[1] make the three errors.
  errors = LoadWith(R"({"type": "Mover", "speed": "x", "lives": "y"}, {"type": "Nope"})");
  EXPECT_EQ(errors.size(), 3u);  // an unknown type does not hide the other components' field errors
  // Here the three are two values of the wrong type and one unknown field, all in the same
  // component.
  errors = LoadWith(R"({"type": "Mover", "speed": "x", "lives": "y", "extra": 1})");
  EXPECT_EQ(errors.size(), 3u);
}

// A required reference left unset (absent or null) is an error on its own path, in a scene or a
// template, reported before the component's own checks; a component whose fields failed to read
// reports only that, as its own checks do. Loading and cloning treat the field like any other.
TEST_F(ContentTest, UnsetRequiredReferencesAreErrorsOnTheirPaths) {
  // Ends at the open bracket so that each expectation can append the component's index and the
  // rest of the path.
  const std::string at = "content/Scenes/S.json: $.objects[0].components[";
  const std::string unset = ": not set; the scene needs it (the path of an object of this file)";
  // Slot 0 has its icon, slot 1 has only a badge and slot 2 is empty, so the icon is reported for
  // slots 1 and 2. The optional spare and badge produce nothing, and the negative count comes last
  // because it is Validate's error.
  EXPECT_EQ(LoadWith(R"({"type": "Holder", "anchor": null, "count": -1, "slots": [{"icon": "A/B"}, {"badge": "A"}, {}]})"),
            (std::vector<std::string>{at + "0].anchor" + unset, at + "0].slots[1].icon" + unset,
                                      at + "0].slots[2].icon" + unset, at + "0].count: negative"}));
  // The first Holder also lacks its anchor, but only its unreadable count is reported. The second
  // has its anchor and a readable count, so its Validate runs and finds the negative value.
  EXPECT_EQ(LoadWith(R"({"type": "Holder", "count": "x"}, {"type": "Holder", "anchor": "A", "count": -1})"),
            (std::vector<std::string>{at + "0].count: expected an integer, got \"x\"", at + "1].count: negative"}));

  Write("Templates/Row.json", R"({"object": {"name": "Row", "children": [{"name": "Icon"}],
      "components": [{"type": "Holder", "slots": [{"icon": "Row/Icon"}]}]}})");
  std::vector<std::string> errors;
  // The icon in this template is set, so the missing anchor is its only error. That one error is
  // enough for LoadTemplate to return null.
  EXPECT_EQ(world->resources().LoadTemplate("Templates/Row", &errors), nullptr);
  EXPECT_EQ(errors, (std::vector<std::string>{"content/Templates/Row.json: $.object.components[0].anchor: not set; the "
                                              "screen needs it (the path of an object of this template)"}));

  Write("Templates/Full.json", R"({"object": {"name": "Full", "children": [{"name": "Icon"}],
      "components": [{"type": "Holder", "anchor": "Full/Icon", "slots": [{"icon": "Full/Icon"}]}]}})");
  GameObject* full = world->resources().LoadTemplate("Templates/Full");
  ASSERT_NE(full, nullptr);
  GameObject* clone = world->Instantiate(full);
  auto* h = clone->GetComponent<Holder>();
  // References inside the template must point into the clone afterwards, both at the top level and
  // inside the list of records. Had they been copied unchanged, they would still point at the
  // template's own Icon.
  EXPECT_EQ(h->anchor.get(), clone->transform()->Find("Icon"));
  ASSERT_EQ(h->slots.size(), 1u);
  EXPECT_EQ(h->slots[0].icon.get(), clone->transform()->Find("Icon")->gameObject());
}

// A damaged file can hold megabytes in one text: the error quotes its start and its length,
// and a name far longer than every type gets no typo suggestion (that search used to run an
// edit distance over the whole text against every type, for minutes).
TEST_F(ContentTest, LongTextsAreQuotedShortInErrors) {
  // 1 << 20 is 1048576, the byte count the error must state after the shortened quote.
  const std::string big(1 << 20, 'y');
  struct Case {
    std::string component;
    const char* error;  // the start of the error, up to the quoted text
  };
  // The long text stands in turn as a type name, a field name, an object path and a template path,
  // since each one is quoted by a different message.
  const Case cases[] = {
      {R"({"type": ")" + big + R"("})", "content/Scenes/S.json: $.objects[0].components[0].type: unknown component type \"yyy"},
      {R"({"type": "Mover", ")" + big + R"(": 1})", "content/Scenes/S.json: $.objects[0].components[0].yyy"},
      {R"({"type": "Mover", "target": ")" + big + R"("})", "content/Scenes/S.json: $.objects[0].components[0].target: no object at path \"yyy"},
      {R"({"type": "Mover", "prefab": "@)" + big + R"("})", "content/Scenes/S.json: $.objects[0].components[0].prefab: template \"yyy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto errors = LoadWith(c.component);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0].substr(0, 300);
    // Bounds the whole message, path included, so quoting the long text in full anywhere in it
    // would fail.
    EXPECT_LT(errors[0].size(), 400u) << errors[0].substr(0, 300);
    EXPECT_NE(errors[0].find("...\" (1048576 bytes)"), std::string::npos) << errors[0].substr(0, 300);
    EXPECT_EQ(errors[0].find("did you mean"), std::string::npos);
  }
  // The cut falls between characters, never inside one.
  std::string accents = "a";
  // The single "a" shifts the two-byte characters to odd offsets, so a cut after any even number
  // of bytes would split one. The total is 1 + 40 * 2 = 81 bytes, as the error must say.
  for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";
  auto errors = LoadWith(R"({"type": ")" + accents + R"("})");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(IsValidUtf8(errors[0])) << errors[0];
  EXPECT_NE(errors[0].find("\xc3\xa9...\" (81 bytes)"), std::string::npos) << errors[0];
}

// Errors of the JSON itself are content errors too, with the file and the JSON path of what
// was being read; a number beyond the double range used to abort the program.
TEST_F(ContentTest, EveryJsonErrorIsAContentErrorWithFileAndPath) {
  struct Case {
    std::string text;
    const char* error;  // the start of the one error
  };
  // Leaves the component, its list, the object and the outer list open. A case that appends a
  // field must therefore close them all with "}]}]}".
  const std::string object = R"({"objects": [{"name": "A", "components": [{"type": "Mover", )";
  // The path names what was being read when parsing failed: a list cut off after its bracket fails
  // at element 0, a missing comma after the first object fails at element 1, and text after the
  // finished document fails at the root. 1e400 overflows a double, while 1e39 fits a double but
  // exceeds a float's maximum of about 3.4e38, so it is refused at the field instead of by the
  // parser.
  const Case cases[] = {
      {"{\"objects\": [", "content/Scenes/S.json: $.objects[0]: not valid JSON: parse error"},
      {R"({"objects": [{"name": "A"} {"name": "B"}]})", "content/Scenes/S.json: $.objects[1]: not valid JSON: parse error"},
      {object + R"("speed": 1e400}]}]})", "content/Scenes/S.json: $.objects[0].components[0].speed: not valid JSON: number overflow"},
      {R"({"objects": [{"name": "A", "rect": {"size": [10, -1e400]}}]})",
       "content/Scenes/S.json: $.objects[0].rect.size[1]: not valid JSON: number overflow"},
      {object + "\"label\": \"caf\xe9\"}]}]}", "content/Scenes/S.json: $.objects[0].components[0].label: not valid JSON: parse error"},
      {R"({"objects": []} trailing)", "content/Scenes/S.json: $: not valid JSON: parse error"},
      // Valid JSON, but beyond what a float field holds.
      {object + R"("speed": 1e39}]}]})", "content/Scenes/S.json: $.objects[0].components[0].speed: number 1e+39 is out of range"},
      {R"({"objects": [{"name": "A", "rect": {"size": [1e39, 1]}}]})", "content/Scenes/S.json: $.objects[0].rect.size: expected [x, y]"},
  };
  const size_t before = world->ObjectCount();
  for (const Case& c : cases) {
    Write("Scenes/S.json", c.text);
    std::vector<std::string> errors;
    EXPECT_FALSE(world->LoadScene("S", &errors)) << c.text;
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    EXPECT_EQ(world->Find("A"), nullptr);
    EXPECT_EQ(world->ObjectCount(), before) << c.text;
  }
}

// Hostile sizes: a few thousand levels of nesting used to overflow the stack; the limits are
// named in the error, and a file within them loads.
TEST_F(ContentTest, NestingObjectsAndComponentsBeyondTheLimitsAreRefused) {
  // Builds a chain of single-child objects around a leaf, with the closing text growing in step
  // with the opening text. nested(40) therefore holds 41 objects, the leaf included.
  auto nested = [](size_t levels) {
    std::string open, close;
    for (size_t i = 0; i < levels; ++i) {
      open += R"({"name": "n", "children": [)";
      close += "]}";
    }
    return R"({"objects": [)" + open + R"({"name": "leaf"})" + close + "]}";
  };
  auto many = [](size_t n, const std::string& item) {
    std::string list;
    // The comma goes before every item except the first, so the list has no trailing comma, which
    // JSON forbids.
    for (size_t i = 0; i < n; ++i) list += (i ? "," : "") + item;
    return list;
  };
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // null: loads
  };
  // The object limit is tested from both sides: 10000 load and 10001 do not. Indexes start at 0,
  // so the first object over the limit is objects[10000], and likewise the first component over
  // its limit is components[50000].
  const Case cases[] = {
      {"40 levels of objects", nested(40), nullptr},
      {"3000 levels of objects", nested(3000), "levels, the limit of one content file"},
      {"100000 levels of lists in a field",
       R"({"objects": [{"name": "A", "components": [{"type": "Mover", "steps": )" + std::string(100000, '[') +
           std::string(100000, ']') + "}]}]}",
       "nested deeper than 100 levels"},
      {"10000 objects", R"({"objects": [)" + many(10000, R"({"name": "o"})") + "]}", nullptr},
      {"10001 objects", R"({"objects": [)" + many(10001, R"({"name": "o"})") + "]}",
       "content/Scenes/S.json: $.objects[10000]: more than 10000 objects in one file, the limit"},
      {"50001 components", R"({"objects": [{"name": "A", "components": [)" + many(50001, R"({"type": "Mover"})") + "]}]}",
       "content/Scenes/S.json: $.objects[0].components[50000]: more than 50000 components in one file, the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some cases load successfully, so their scene is unloaded before the next count is taken.
    world->UnloadAllScenes(false);
    const size_t before = world->ObjectCount();
    Write("Scenes/S.json", c.text);
    std::vector<std::string> errors;
    const bool loaded = world->LoadScene("S", &errors);
    if (!c.error) {
      EXPECT_TRUE(loaded) << (errors.empty() ? "" : errors[0]);
      continue;
    }
    EXPECT_FALSE(loaded);
    ASSERT_EQ(errors.size(), 1u);
    // Some expected texts are only the middle of a message, so this searches anywhere in it; the
    // next check makes sure that the message still begins with the file and a JSON path.
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0].substr(0, 300);
    EXPECT_EQ(errors[0].rfind("content/Scenes/S.json: $", 0), 0u);
    EXPECT_EQ(world->ObjectCount(), before);
  }
}

}  // namespace

namespace {

// Shared by all StepLog hooks, which use it without a null check, so it must point at a live list
// whenever a StepLog can wake, start or update.
std::vector<std::string>* g_steps = nullptr;

class StepLog : public Component {
  ENGINE_COMPONENT(StepLog, Component)
 public:
  std::string tag;
  void Awake() override { g_steps->push_back(tag + ".Awake"); }
  void Start() override { g_steps->push_back(tag + ".Start"); }
  // Only the first Update is recorded, which keeps the list the same length however many frames
  // are run.
  void Update() override {
    if (!updated_) g_steps->push_back(tag + ".Update");
    updated_ = true;
  }
  // The loader must fill the tag before Awake runs, because Awake already writes it into the list.
  void Fields(FieldVisitor& v) override { v("tag", tag); }

 private:
  bool updated_ = false;
};

TEST_F(ContentTest, EveryAwakeOfALoadedSceneRunsBeforeAnyStart) {
  RegisterComponent<StepLog>();
  std::vector<std::string> steps;
  // Set before the load, because the Awake hooks run inside LoadScene.
  g_steps = &steps;
  Write("Scenes/Order.json", R"({"objects": [
      {"name": "A", "components": [{"type": "StepLog", "tag": "a"}],
       "children": [{"name": "A1", "components": [{"type": "StepLog", "tag": "a1"}]}]},
      {"name": "B", "components": [{"type": "StepLog", "tag": "b"}]}]})");
  std::vector<std::string> errors;
  ASSERT_TRUE(world->LoadScene("Order", &errors));
  // No frame has run yet, so only Awake entries may be present. The order is depth first: A, its
  // child A1, then B.
  EXPECT_EQ(steps, (std::vector<std::string>{"a.Awake", "a1.Awake", "b.Awake"}));
  world->RunFrame(1.0 / 60);
  // One frame runs every Start before the first Update, with the objects in the same order in each
  // phase.
  EXPECT_EQ(steps, (std::vector<std::string>{"a.Awake", "a1.Awake", "b.Awake", "a.Start", "a1.Start", "b.Start", "a.Update",
                                             "a1.Update", "b.Update"}));
  // The list is local to this test, so the global pointer must not outlive it.
  g_steps = nullptr;
}

}  // namespace
