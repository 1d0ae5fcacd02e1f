#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace korvante::platform {

// The one seam for message boxes and questions.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    // A plain message box with one OK button.
    virtual void message(const QString& text) = 0;
    // A Yes/No question with No as the default button; true for Yes.
    virtual bool ask(const QString& text, const QString& caption) = 0;
};

// Real message boxes (Qt).
class QtDialogs : public Dialogs
{
public:
    void message(const QString& text) override;
    bool ask(const QString& text, const QString& caption) override;
};

// The title of every plain message box, given to the box itself: the program sets no application display name,
// which the window system would append to every window title.
inline const QString MessageTitle = QStringLiteral("Fórmulas Pré-Definidas");

// The text with a word joiner before each backslash, so that wrapping never breaks a folder path.
QString withPathsKeptWhole(const QString& text);

// The text as a message box shows it: a carriage return not followed by a line feed breaks the line, as the
// suite's texts use it.
QString withDisplayLineBreaks(const QString& text);

// The process-wide dialogs: QtDialogs until replaced (a null pointer restores them).
Dialogs& dialogs();
void setDialogs(std::shared_ptr<Dialogs> dialogs);

} // namespace korvante::platform
