/*
 * Tests both dialog implementations behind the same ask and message calls. ScriptedDialogs records
 * every question and message and answers from a queue. QtDialogs shows real QMessageBox windows,
 * which onMessageBox inspects and closes from a timer while the modal loop runs. The file also
 * checks withDisplayLineBreaks, which turns lone carriage returns into line feeds, and
 * withPathsKeptWhole, which stops wrapping inside a folder path.
 */
#include "platform/Dialogs.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace korvante::platform;
using namespace korvante::test;

namespace {

TEST(DialogsTest, ScriptedDialogsRecordTextsAndAnswerInOrder)
{
    // Answers are queued first and used one per ask, in order.
    ScriptedDialogs scripted;
    scripted.answer(true);
    scripted.answer(false);
    scripted.answer(true);
    EXPECT_TRUE(scripted.ask("Deseja excluir?", QString::fromUtf8("Exclusão")));
    EXPECT_FALSE(scripted.ask("Sair?", "Sair"));
    EXPECT_TRUE(scripted.ask("Novo?", "Novo Registro"));
    // The queue is empty now, so the fourth ask gets false and is still recorded.
    EXPECT_FALSE(scripted.ask("Sem resposta", "Sair"));
    // The message is recorded as given, with the carriage return unchanged.
    scripted.message("Linha 1\rLinha 2");

    ASSERT_EQ(scripted.questions().size(), 4u);
    EXPECT_EQ(scripted.questions()[0].caption, QString::fromUtf8("Exclusão"));
    EXPECT_EQ(scripted.questions()[3].text, "Sem resposta");
    EXPECT_EQ(scripted.messages(), QStringList{"Linha 1\rLinha 2"});

    scripted.answer(true);
    // clear drops the queued answer and all recorded questions and messages, so the next ask gets
    // false and becomes the only question.
    scripted.clear();
    EXPECT_FALSE(scripted.ask("x", "y"));
    EXPECT_TRUE(scripted.messages().isEmpty());
    EXPECT_EQ(scripted.questions().size(), 1u);
}

TEST(DialogsTest, LoneCarriageReturnsBreakLinesOnScreen)
{
    // Only a carriage return not followed by a line feed changes. In "\r\r\n" the first one
    // becomes "\n" and the pair stays.
    const std::pair<QString, QString> cases[] = {
        {"a\rb", "a\nb"}, {"a\r", "a\n"}, {"a\r\nb", "a\r\nb"}, {"a\nb", "a\nb"}, {"\r\r\n", "\n\r\n"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(withDisplayLineBreaks(text), shown) << text.toStdString();
}

// Runs the action on the message box once it is shown, then closes it by the given button.
void onMessageBox(const std::function<void(QMessageBox&)>& inspect, QMessageBox::StandardButton press)
{
    // ask blocks inside the box's modal loop, so the check must come from a timer that fires
    // within that loop. It polls every 10 ms until the box is the active modal widget.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopping and deleting the timer here means it acts on one box only; deleteLater is used
        // because the timer is still in its own slot.
        timer->stop();
        timer->deleteLater();
        inspect(*box);
        // Clicking the button ends the modal loop, so the waiting ask returns that button's
        // answer.
        box->button(press)->click();
    });
    timer->start(10);
}

TEST(DialogsTest, QtDialogsShowTextsAsGiven)
{
    korvante::test::application();
    QtDialogs qt;

    onMessageBox(
        [](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Exclusão"));
            EXPECT_EQ(box.text(), "Excluir a\nformula?");
            // No is the default button, so pressing Enter declines.
            EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::No));
            EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
        },
        QMessageBox::Yes);
    // The "\r" in the question shows as "\n" in the box.
    EXPECT_TRUE(qt.ask("Excluir a\rformula?", QString::fromUtf8("Exclusão")));

    onMessageBox([](QMessageBox&) {}, QMessageBox::No);
    EXPECT_FALSE(qt.ask("Sair?", "Sair"));

    onMessageBox(
        [](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Fórmulas Pré-Definidas"));
            EXPECT_EQ(box.text(), QString::fromUtf8("Todos os campos em amarelo são de preenchimento obrigatório!"));
            EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        },
        QMessageBox::Ok);
    qt.message(QString::fromUtf8("Todos os campos em amarelo são de preenchimento obrigatório!"));

    // No application display name: the window system would append it to the main window's title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

// A box that has to wrap a line breaks it before or after a folder path, never inside it.
TEST(DialogsTest, WrappingKeepsAFolderPathOnOneLine)
{
    korvante::test::application();
    // The text passed to the layout is what withPathsKeptWhole returns, not the raw sentence.
    const QString text = withPathsKeptWhole(
        QString::fromUtf8("     Obs: Criar também a área de trabalho física (pasta C:\\Korvante\\InterfacXX) para "
                          "este usuário."));
    const QFontMetrics metrics(QApplication::font());
    const int pathWidth = metrics.horizontalAdvance(QStringLiteral("(pasta C:\\Korvante\\InterfacXX)"));
    // Tries every width from just wider than the path up to the whole sentence, in 7-pixel steps,
    // so each possible break point is reached.
    for (int width = pathWidth + 10; width < metrics.horizontalAdvance(text); width += 7) {
        QTextLayout layout(text, QApplication::font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const QString shown = text.mid(line.textStart(), line.textLength());
            // A line that shows the start of the path must also show its end, and the reverse.
            EXPECT_EQ(shown.contains(QStringLiteral("C:")), shown.contains(QStringLiteral("InterfacXX")))
                << width << ": " << shown.toStdString();
        }
    }
}

} // namespace
