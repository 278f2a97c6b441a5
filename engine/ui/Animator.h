// A minimal state player: it records which named state plays and for how long; drawing the
// animation is the renderer's business.
#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine {

class Animator : public Component {
  ENGINE_COMPONENT(Animator, Component)

 public:
  std::string defaultState;  // played on the first enable, when set
  float speed = 1;           // multiplies game time

  // Switches to `state` from its start (again, if it is already playing).
  void Play(std::string_view state) {
    state_.assign(state.data(), state.size());
    stateTime_ = 0;
  }
  const std::string& currentState() const { return state_; }
  bool IsPlaying(std::string_view state) const { return !state_.empty() && state_ == state; }
  // Game seconds since the current state began, times speed.
  float stateTime() const { return stateTime_; }

  void OnEnable() override {
    if (state_.empty() && !defaultState.empty()) Play(defaultState);
  }
  void Update() override;
  void Fields(FieldVisitor& v) override {
    v("defaultState", defaultState);
    v("speed", speed);
  }

 private:
  std::string state_;
  float stateTime_ = 0;
};

}  // namespace engine
