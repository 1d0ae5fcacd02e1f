/*
 * Test double that keeps each shown text and each question, and answers questions from the front
 * of a queue.
 */
#include "support/Doubles.h"

namespace korvante::test {

void ScriptedDialogs::message(const QString& text)
{
    messages_.append(text);
}

bool ScriptedDialogs::ask(const QString& text, const QString& caption)
{
    questions_.push_back({text, caption});
    if (answers_.empty())
        return false;
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

void ScriptedDialogs::clear()
{
    messages_.clear();
    questions_.clear();
    // Unused answers go too, so the next test starts with none.
    answers_.clear();
}

} // namespace korvante::test
