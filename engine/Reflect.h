// Field declaration: each component lists its fields once, in `void Fields(FieldVisitor&)`, and
// that one list serves loading from JSON, cloning with reference remapping, validation and the
// state dump. Records (plain structs with their own Fields) and lists of anything nest freely.
// A reference the component cannot work without is declared so in the same list
// (`v("btn_Back", btn_Back, engine::Required)`); the content loader refuses a file that leaves
// one unset.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;

// The mark of a required reference field; see FieldVisitor::operator().
struct RequiredField {
  explicit constexpr RequiredField() = default;
};
inline constexpr RequiredField Required{};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  // v("speed", speed): dispatches on the field's type. Inside a list, name is null and the
  // visitor works on the current element.
  template <class T>
  void operator()(const char* name, T& value);
  // v("btn_Back", btn_Back, engine::Required): a reference that must be set once the component
  // is loaded; loading and cloning treat it like any other reference.
  template <class T>
  void operator()(const char* name, Ref<T>& ref, RequiredField);

  virtual void Bool(const char* name, bool& v) = 0;
  virtual void Int(const char* name, int32_t& v) = 0;
  virtual void Int64(const char* name, int64_t& v) = 0;
  virtual void Float(const char* name, float& v) = 0;
  virtual void Double(const char* name, double& v) = 0;
  virtual void String(const char* name, std::string& v) = 0;
  virtual void Vector2(const char* name, Vec2& v) = 0;
  virtual void Vector3(const char* name, Vec3& v) = 0;
  virtual void ColorValue(const char* name, Color& v) = 0;
  // `type` is the component type the reference must have, or null for a scene object;
  // `required`: the field was declared Required.
  virtual void Reference(const char* name, RefBase& ref, const TypeInfo* type, bool required) = 0;
  virtual void AssetRef(const char* name, const Asset*& asset, AssetKind kind) = 0;
  // Returns false when the record is absent and should be skipped.
  virtual bool BeginRecord(const char* name) = 0;
  virtual void EndRecord() = 0;
  // Returns the size the list must have (readers change it, writers keep it).
  virtual size_t BeginList(const char* name, size_t size) = 0;
  virtual void BeginElement(size_t index) = 0;
  virtual void EndElement() = 0;
  virtual void EndList() = 0;
};

// A visitor of what fields point at: plain values pass by, records and lists are walked as
// they are, and a subclass overrides the references, the asset references, and the record and
// list steps when it keeps track of where it is.
class ReferenceVisitor : public FieldVisitor {
 public:
  void Bool(const char*, bool&) override {}
  void Int(const char*, int32_t&) override {}
  void Int64(const char*, int64_t&) override {}
  void Float(const char*, float&) override {}
  void Double(const char*, double&) override {}
  void String(const char*, std::string&) override {}
  void Vector2(const char*, Vec2&) override {}
  void Vector3(const char*, Vec3&) override {}
  void ColorValue(const char*, Color&) override {}
  void Reference(const char*, RefBase&, const TypeInfo*, bool) override {}
  void AssetRef(const char*, const Asset*&, AssetKind) override {}
  bool BeginRecord(const char*) override { return true; }
  void EndRecord() override {}
  size_t BeginList(const char*, size_t size) override { return size; }
  void BeginElement(size_t) override {}
  void EndElement() override {}
  void EndList() override {}
};

// What a component reports about its own loaded fields beyond their format (a name outside a
// fixed list, a companion component missing). `field` is the JSON path below the component,
// such as ".skins[2].skinName", or empty for the component itself. Errors refuse the file;
// warnings are reported and the file loads.
class Validator {
 public:
  virtual ~Validator() = default;
  virtual void Error(const std::string& field, const std::string& what) = 0;
  virtual void Warning(const std::string& field, const std::string& what) = 0;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
const TypeInfo* RefTargetType() {
  if constexpr (std::is_same_v<T, GameObject>) {
    return nullptr;
  } else {
    return &T::StaticType();
  }
}

template <class T>
void FieldVisitor::operator()(const char* name, Ref<T>& ref, RequiredField) {
  Reference(name, ref, RefTargetType<T>(), true);
}

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    Bool(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    int32_t i = static_cast<int32_t>(value);
    Int(name, i);
    value = static_cast<T>(i);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    Int(name, value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    Int64(name, value);
  } else if constexpr (std::is_same_v<T, float>) {
    Float(name, value);
  } else if constexpr (std::is_same_v<T, double>) {
    Double(name, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    String(name, value);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    Vector2(name, value);
  } else if constexpr (std::is_same_v<T, Vec3>) {
    Vector3(name, value);
  } else if constexpr (std::is_same_v<T, Color>) {
    ColorValue(name, value);
  } else if constexpr (IsRef<T>::value) {
    Reference(name, value, RefTargetType<typename IsRef<T>::Target>(), false);
  } else if constexpr (std::is_same_v<T, const Sprite*>) {
    const Asset* a = value;
    AssetRef(name, a, AssetKind::Sprite);
    value = static_cast<const Sprite*>(a);
  } else if constexpr (std::is_same_v<T, const AudioClip*>) {
    const Asset* a = value;
    AssetRef(name, a, AssetKind::AudioClip);
    value = static_cast<const AudioClip*>(a);
  } else if constexpr (std::is_same_v<T, const Material*>) {
    const Asset* a = value;
    AssetRef(name, a, AssetKind::Material);
    value = static_cast<const Material*>(a);
  } else if constexpr (IsVector<T>::value) {
    size_t n = BeginList(name, value.size());
    if (n != value.size()) value.resize(n);
    for (size_t i = 0; i < n; ++i) {
      BeginElement(i);
      (*this)(nullptr, value[i]);
      EndElement();
    }
    EndList();
  } else {
    // A record: a struct with its own `void Fields(FieldVisitor&)`.
    if (BeginRecord(name)) {
      value.Fields(*this);
      EndRecord();
    }
  }
}

}  // namespace engine
