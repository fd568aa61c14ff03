#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Drawn.h"

namespace engine {

class GameObject;
class Engine;
class WireCheck;

// The argument a bound operation may take: the pressed object, or an integer.
struct CallArg {
  GameObject* object = nullptr;
  std::optional<std::int64_t> number;
};

enum class ArgKind { None, Object, Number };

// Something attached to a scene object. Behaviour runs in the life steps the engine
// calls (creation, start, per frame, fixed step) and in named operations that buttons
// and the headless driver invoke.
class Component {
 public:
  virtual ~Component() = default;

  // The component's kind ("GameManager"); GetComponent and the start order use it.
  virtual std::string_view TypeName() const = 0;
  // The name a script or a log line uses for this component; a factory site answers
  // with its row's name, everything else with its kind.
  virtual std::string ComponentName() const { return std::string(TypeName()); }
  // A copy for Instantiate: fields copied, not yet attached.
  virtual std::unique_ptr<Component> Clone() const = 0;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}
  // Names every reference to another part of the scene that the builder must set (see
  // engine/Wires.h); the scene checks them once it is built.
  virtual void Wires(WireCheck&) const {}

  // The steps a kind has of its own: the scene lists a component for its start, per-frame
  // and fixed steps only where it has them, so a label or an image costs nothing per frame.
  enum LifeStep : unsigned { kStartStep = 1, kUpdateStep = 2, kFixedStep = 4 };
  virtual unsigned Steps() const { return kStartStep | kUpdateStep | kFixedStep; }

  Drawn<bool> enabled = true;

  // The kinds that the frame's walks look up, told apart without a cast (a walk over the
  // whole scene reads it for every component, and GetComponent compares it); every other
  // kind is Other. Each tag belongs to one class, which names it in its kKind.
  enum class Kind : std::uint8_t {
    Other,
    RectTransform,
    Image,
    Text,
    Button,
    Slider,
    ParticleEmitter,
    DrawBounds,
    ScrollView
  };
  Kind kind() const { return kind_; }

  GameObject& gameObject() const { return *owner_; }
  Engine& engine() const;

  // Runs the operation bound under `name`; false when there is none or the argument
  // does not fit its kind.
  bool Invoke(std::string_view name, const CallArg& arg = {});
  std::optional<ArgKind> OperationKind(std::string_view name) const;

  // Life-step bookkeeping, owned by the scene.
  bool awoken = false;
  bool started = false;

  // While idle, the component is left out of the frame's Update walk (its Update would do
  // nothing), so it costs nothing per frame; no longer idle, it is back in its turn from the
  // next Update walk on. A kind whose per-frame step matters only at times says so here.
  void SetUpdateIdle(bool idle);

 protected:
  Component() = default;
  Component(const Component& other) : enabled(other.enabled), operations_(other.operations_), kind_(other.kind_) {}
  Component& operator=(const Component&) = delete;

  // Bind public operations by name. The callables take the component itself, so a
  // cloned component's operations act on the clone.
  template <class T>
  void Bind(std::string name, void (T::*op)()) {
    operations_[std::move(name)] = {ArgKind::None, [op](Component& c, const CallArg&) { (static_cast<T&>(c).*op)(); }};
  }
  template <class T>
  void Bind(std::string name, void (T::*op)(GameObject*)) {
    operations_[std::move(name)] = {ArgKind::Object,
                                    [op](Component& c, const CallArg& a) { (static_cast<T&>(c).*op)(a.object); }};
  }
  template <class T>
  void Bind(std::string name, void (T::*op)(int)) {
    operations_[std::move(name)] = {ArgKind::Number, [op](Component& c, const CallArg& a) {
                                      (static_cast<T&>(c).*op)(static_cast<int>(*a.number));
                                    }};
  }

 private:
  friend class GameObject;
  friend class Scene;
  // Set by ComponentOf<T> from T's kKind only: a tag always means that class or one
  // derived from it.
  template <class>
  friend class ComponentOf;
  struct Operation {
    ArgKind kind;
    std::function<void(Component&, const CallArg&)> fn;
  };
  GameObject* owner_ = nullptr;
  std::map<std::string, Operation, std::less<>> operations_;
  // The scene's list bookkeeping (see Scene.h); a copy starts afresh.
  std::uint32_t slot_ = 0;  // its place among its object's components
  unsigned steps_ = 0;      // Steps(), read once when attached
  bool live_ = false;       // its object is active and not destroyed, with all its parents
  bool gone_ = false;       // its object or one of its parents is marked for destruction
  bool queuedAwake_ = false, queuedStart_ = false, listedRun_ = false;
  bool updateIdle_ = false;    // see SetUpdateIdle
  bool listedUpdate_ = false;  // on the scene's Update list
  Kind kind_ = Kind::Other;
};

// Base for concrete components: T names its kind in `static constexpr const char* kType`,
// and a kind the frame's walks look up gives its Kind in `static constexpr Kind kKind`.
template <class T>
class ComponentOf : public Component {
 public:
  // The tag of T's own components; Other where T has none, or where T only inherits the
  // kKind of a tagged base (its components carry the base's tag, which a plain base has too).
  static constexpr Kind KindOf() {
    if constexpr (requires { T::kKind; }) {
      if constexpr (std::is_base_of_v<ComponentOf<T>, T>) return T::kKind;
    }
    return Kind::Other;
  }

  std::string_view TypeName() const override { return T::kType; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
  // A step counts as the kind's own when T (or a base between it and Component) declares it.
  unsigned Steps() const override {
    return (Own<decltype(&T::Start)>() ? kStartStep : 0u) | (Own<decltype(&T::Update)>() ? kUpdateStep : 0u) |
           (Own<decltype(&T::FixedUpdate)>() ? kFixedStep : 0u);
  }

 protected:
  ComponentOf() { kind_ = KindOf(); }
  ComponentOf(const ComponentOf&) = default;

 private:
  template <class Member>
  static constexpr bool Own() {
    return !std::is_same_v<Member, void (Component::*)()>;
  }
};

}  // namespace engine
