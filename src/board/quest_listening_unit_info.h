// The progress of one quest goal during a fight.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class QuestListeningUnitInfo {
 public:
  QuestListeningUnitInfo(std::string _name, std::int32_t _current, std::int32_t _target, bool _isFailed)
      : name_(std::move(_name)), current_(_current), target_(_target), isFailed_(_isFailed) {}

  const std::string& name() const { return name_; }
  std::int32_t current() const { return current_; }
  std::int32_t target() const { return target_; }
  // The goal can no longer be met.
  bool isFailed() const { return isFailed_; }

  // Field by field, as values compare.
  friend bool operator==(const QuestListeningUnitInfo&, const QuestListeningUnitInfo&) = default;

 private:
  std::string name_;
  std::int32_t current_;
  std::int32_t target_;
  bool isFailed_;
};
