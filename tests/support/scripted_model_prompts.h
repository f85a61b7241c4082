// Model prompts that record what was shown and answer questions from a
// preset answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_prompts.h"

namespace mvk::test {

class ScriptedModelPrompts : public ModelPrompts {
 public:
  void ShowNotice(std::string_view key) override { shown.emplace_back(key); }
  bool AskYesNo(std::string_view key) override {
    shown.emplace_back(key);
    if (whileAsking) whileAsking();
    return answerYes;
  }

  bool answerYes = false;
  // Runs while a question is open, before it is answered.
  std::function<void()> whileAsking;
  std::vector<std::string> shown;
};

}  // namespace mvk::test
