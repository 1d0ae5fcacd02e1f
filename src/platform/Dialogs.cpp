/*
 * Shows plain-text messages and Sim/Não questions through a replaceable Dialogs object, which is
 * QtDialogs unless setDialogs installs another. Texts are adjusted for display before being shown.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <mutex>

namespace korvante::platform {

namespace {

std::mutex dialogsMutex;

// The function-local static creates the default QtDialogs on first use; dialogsMutex guards
// reading and replacing it.
std::shared_ptr<Dialogs>& dialogsSlot()
{
    static std::shared_ptr<Dialogs> slot = std::make_shared<QtDialogs>();
    return slot;
}

} // namespace

QString withDisplayLineBreaks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a carriage return not followed by a newline becomes a newline: "a\rb" gives "a\nb",
        // while "a\r\nb" is left as it is.
        const bool loneCarriageReturn = text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n');
        result += loneCarriageReturn ? QChar(u'\n') : text[i];
    }
    return result;
}

QString withPathsKeptWhole(const QString& text)
{
    // A word joiner before each backslash: a box that must wrap a line never breaks inside a folder path.
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\')
            result += QChar(0x2060);
        result += c;
    }
    return result;
}

void QtDialogs::message(const QString& text)
{
    // message keeps paths whole and fixes line breaks; ask applies only the line-break fix.
    QMessageBox box(QMessageBox::NoIcon, MessageTitle, withPathsKeptWhole(withDisplayLineBreaks(text)), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::ask(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, withDisplayLineBreaks(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    // No is both the default button and the Escape button, so Enter or Esc answers false.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Dialogs& dialogs()
{
    std::lock_guard lock(dialogsMutex);
    return *dialogsSlot();
}

void setDialogs(std::shared_ptr<Dialogs> dialogs)
{
    std::lock_guard lock(dialogsMutex);
    // Passing null restores a fresh QtDialogs.
    dialogsSlot() = dialogs ? std::move(dialogs) : std::make_shared<QtDialogs>();
}

} // namespace korvante::platform
