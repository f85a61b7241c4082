/*
 * Test prompts that log every message and question, run an optional hook while each is open, and
 * count CloseAll calls.
 */
#include "support/scripted_prompts.h"

namespace mvk::test {

void ScriptedPrompts::ShowMessage(QWidget*, const QString& text) {
  messages.append(text);
  if (whileShowing) whileShowing();
}

bool ScriptedPrompts::AskYesNo(QWidget*, const QString& text) {
  questions.append(text);
  if (whileAsking) whileAsking();
  // Each answer is used once; when the list is empty, isEmpty short-circuits and takeFirst is
  // never called.
  return !answers.isEmpty() && answers.takeFirst();
}

void ScriptedPrompts::CloseAll() { ++closeAllCalls; }

}  // namespace mvk::test
