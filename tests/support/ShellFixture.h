#pragma once

#include "app/Program.h"
#include "session/Session.h"
#include "support/InstalledProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>

namespace korvante::test {

// One installation for the tests of a suite; each test starts the program afresh over it. Tests that change
// stored data undo what they did.
class ShellTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { installed_ = std::make_unique<InstalledProgram>(); }
    static void TearDownTestSuite() { installed_.reset(); }
    void SetUp() override { ASSERT_TRUE(installed_ && installed_->isValid()); }

    InstalledProgram& p() { return *installed_; }
    Session& s() { return session(); }
    QStringList messages() { return p().dialogs().messages(); }

    void startOrFail(const QStringList& arguments = {})
    {
        ASSERT_TRUE(p().start(arguments)) << "the window was not activated";
    }

    // Makes the window the active one, as the user's click on it does: focus moves then behave as on a desktop.
    void activate()
    {
        QApplication::setActiveWindow(&p().window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p().window()));
    }

    // The statements that read rows from the central database, in order, while `action` runs.
    template <typename Action> QStringList selectsDuring(Action action)
    {
        QStringList sent;
        p().dm().SQLConnection1.OnStatement = [&sent](const QString& sql) {
            if (sql.startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
                sent << sql;
        };
        action();
        p().dm().SQLConnection1.OnStatement = nullptr;
        return sent;
    }

    void login(const QString& name, const QString& password)
    {
        p().ui().EditNome->setText(name);
        p().ui().EditSenhaU->setText(password);
        p().ui().BotOkSenha->click();
        p().processEvents();
    }

    // Moves a database file away for the lifetime of the object: its connection then fails.
    class Unreachable
    {
    public:
        Unreachable(InstalledProgram& program, const char* folder)
            : path_(program.drive().native(QStringLiteral("C:\\korvante\\") + QLatin1String(folder) +
                                           QStringLiteral("\\KORVANTE.BD")))
        {
            moved_ = QFile::rename(path_, path_ + QStringLiteral(".away"));
        }
        ~Unreachable()
        {
            if (moved_)
                QFile::rename(path_ + QStringLiteral(".away"), path_);
        }
        bool moved() const { return moved_; }

    private:
        QString path_;
        bool moved_ = false;
    };

    static std::unique_ptr<InstalledProgram> installed_;
};

inline std::unique_ptr<InstalledProgram> ShellTest::installed_;

} // namespace korvante::test
