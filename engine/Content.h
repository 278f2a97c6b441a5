// Content as data: object trees described in JSON, read and written through the components'
// field declarations.
//
// A scene file holds {"objects": [object, ...]}; a template file holds {"object": object}.
// An object is
//   {"name": "...", "tag": "UI", "active": true, "hidden": false,
//    "transform": {"position": [x,y,z], "rotationZ": deg, "scale": [x,y,z]}   (or "rect": {...}
//     with anchorMin, anchorMax, pivot, size, position, z, rotationZ, scale for UI objects),
//    "components": [{"type": "ComponentType", "enabled": true, <fields>}, ...],
//    "children": [object, ...]}
// A reference field holds a path of object names from a root of the same file ("Canvas/HUD"),
// or "@<template address>" for a template root, or "@<address>#<path inside it>"; the component
// the field needs is taken from the object found. Asset fields hold an address.
// Every error names the file and the JSON path ("$.objects[2].components[0].speed"), errors of
// the JSON itself included (bad syntax, a number beyond the double range such as 1e400).
// One file may nest at most kMaxContentDepth levels of JSON and hold at most
// kMaxContentObjects objects and kMaxContentComponents components; a file beyond a limit is
// refused with an error naming it.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Reflect.h"

namespace engine {

class World;
class GameObject;
class Component;

using Json = nlohmann::json;

inline constexpr size_t kMaxContentDepth = 100;  // JSON levels: an object level takes two ("children": [{...}])
inline constexpr size_t kMaxContentObjects = 10000;
inline constexpr size_t kMaxContentComponents = 50000;

// A content file beyond one of the limits above.
class ContentLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns a reference value (anything but null) into an object, or explains why not.
using RefResolver = std::function<Object*(const Json& value, std::string* error)>;
// Turns an object into the JSON that stands for it in a written reference.
using RefEncoder = std::function<Json(Object* object)>;

// Reads fields from JSON; collects errors instead of stopping at the first.
class JsonReader : public FieldVisitor {
 public:
  JsonReader(World& world, const Json& node, std::string file, std::string path, RefResolver resolver,
             std::vector<std::string>* errors);
  // After the top level has been visited: reports keys nobody asked for (except `allowed`).
  void CheckUnknown(const std::vector<std::string>& allowed, const std::string& owner);

  void Bool(const char* name, bool& v) override;
  void Int(const char* name, int32_t& v) override;
  void Int64(const char* name, int64_t& v) override;
  void Float(const char* name, float& v) override;
  void Double(const char* name, double& v) override;
  void String(const char* name, std::string& v) override;
  void Vector2(const char* name, Vec2& v) override;
  void Vector3(const char* name, Vec3& v) override;
  void ColorValue(const char* name, Color& v) override;
  void Reference(const char* name, RefBase& ref, const TypeInfo* type, bool required) override;
  void AssetRef(const char* name, const Asset*& asset, AssetKind kind) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override;
  size_t BeginList(const char* name, size_t size) override;
  void BeginElement(size_t index) override;
  void EndElement() override;
  void EndList() override;

 private:
  struct Frame {
    const Json* node;  // null: an invalid or absent container; reads inside do nothing
    std::string path;
    std::vector<std::string> asked;
  };
  const Json* Field(const char* name, std::string& path);
  void Fail(const std::string& path, const std::string& what);
  template <class T>
  bool Number(const char* name, T& v, bool integral);
  World& world_;
  std::string file_;
  RefResolver resolver_;
  std::vector<std::string>* errors_;
  std::vector<Frame> stack_;
};

// Writes fields to JSON (for cloning and the state dump).
class JsonWriter : public FieldVisitor {
 public:
  explicit JsonWriter(RefEncoder encoder);
  Json& result() { return root_; }

  void Bool(const char* name, bool& v) override { Put(name, v); }
  void Int(const char* name, int32_t& v) override { Put(name, v); }
  void Int64(const char* name, int64_t& v) override { Put(name, v); }
  void Float(const char* name, float& v) override { Put(name, v); }
  void Double(const char* name, double& v) override { Put(name, v); }
  void String(const char* name, std::string& v) override { Put(name, v); }
  void Vector2(const char* name, Vec2& v) override { Put(name, Json::array({v.x, v.y})); }
  void Vector3(const char* name, Vec3& v) override { Put(name, Json::array({v.x, v.y, v.z})); }
  void ColorValue(const char* name, Color& v) override { Put(name, Json::array({v.r, v.g, v.b, v.a})); }
  void Reference(const char* name, RefBase& ref, const TypeInfo* type, bool required) override;
  void AssetRef(const char* name, const Asset*& asset, AssetKind kind) override;
  bool BeginRecord(const char* name) override;
  void EndRecord() override;
  size_t BeginList(const char* name, size_t size) override;
  void BeginElement(size_t index) override;
  void EndElement() override;
  void EndList() override;

 private:
  void Put(const char* name, Json v);
  RefEncoder encoder_;
  Json root_ = Json::object();
  std::vector<Json*> stack_;
  std::vector<bool> pendingElement_;
};

// The fields of one component as JSON, references written as object paths.
Json DumpFields(Component* c);

// Reports each reference that `c` declares Required and that is not set as the error `what` on
// the field's path below the component (".btn_Back", ".rows[2].icon"), in declaration order.
void CheckRequired(Component& c, Validator& v, const std::string& what);

// Extra checks of a load, for the content check.
struct LoadChecks {
  // Runs on the trees built from a file whether or not it had errors, before they are
  // discarded, so checks across components report alongside the format errors.
  std::function<void(const std::vector<GameObject*>& roots, std::vector<std::string>& errors)> whole;
};

// Builds the object trees of a content file, unplaced, and checks each component whose fields
// read cleanly: its required references (CheckRequired), then its Validate (warnings go to the
// log as "content/<file>: <JSON path>: <what>").
// On any error nothing is left and the errors are appended (every problem of the file, not
// only the first).
bool LoadContentFile(World& world, const std::filesystem::path& file, bool isTemplate,
                     std::vector<GameObject*>* roots, std::vector<std::string>* errors,
                     const LoadChecks* checks = nullptr);

// The clone of a tree: fresh components, copied fields, references inside the tree remapped.
// The clone is unplaced.
GameObject* CloneTree(World& world, GameObject* original);

}  // namespace engine
