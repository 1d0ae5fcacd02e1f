// Neither the database password nor a password typed at the login reaches a file the program writes.
#include "support/ShellFixture.h"

#include "data/Credential.h"
#include "platform/Cp1252.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using namespace korvante;
using test::ShellTest;

// The user's password as the installation stored it and as typed (the login upper-cases a to z), and a wrong one
// typed first; Windows-1252 letters make the two encodings differ.
const QString Password = u"Sé7çX"_qs;
const QString TypedPassword = u"sé7çx"_qs;
const QString WrongPassword = u"ãx9wq"_qs;
const QString DatabasePassword = u"pinecrest"_qs;

class PasswordsTest : public ShellTest
{
protected:
    static void SetUpTestSuite()
    {
        installed_ = std::make_unique<test::InstalledProgram>(QStringList{u"--password"_qs, Password});
        if (!installed_->isValid())
            return;
        installed_->executeCentral(u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (7, "
                                   "'Creme Base', 'ORAL', 'MP', 'Gel')"_qs);
        installed_->executeCentral(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, "
                                   "COMPONENTE) values (41, 7, 'C1', 10, 'g', 0, 'Ureia')"_qs);
        installed_->executeCentral(u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, "
                                   "COMPONENTE) values (42, 7, 'C2', 5, 'g', 1, 'Glicerina')"_qs);
        // The server refuses every item deletion: the save's grouped write fails and writes its error report.
        installed_->executeCentral(u"create exception E_RECUSADA 'Exclusao recusada pelo servidor'"_qs);
        installed_->executeCentral(
            u"create trigger TR_RECUSADA for COMPFORM before delete as begin exception E_RECUSADA; end"_qs);
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    void click(QAbstractButton* button) { p().program().handlers().click(button); }
    QString native(const QString& windowsPath) { return p().drive().native(windowsPath); }

    static void typeKeys(QWidget* control, const QString& text)
    {
        control->setFocus();
        for (QChar character : text)
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
};

// Every way a text could stand in a file: Windows-1252 bytes and UTF-8, letters a to z in either case.
QList<QByteArray> encodings(const QString& text)
{
    return {platform::toCp1252(text).toLower(), text.toUtf8().toLower()};
}

TEST_F(PasswordsTest, NoPasswordReachesTheErrorReportTheActivityFileOrTheNotice)
{
    const QDateTime started = QDateTime::currentDateTime();
    const QString report = native(u"D:\\K\\Interfac01\\Relatório de Erros.txt"_qs);
    const QString activity = native(u"C:\\korvante\\ULTATIV.LLF"_qs);
    const QString notice = native(u"D:\\K\\Interfac01\\ADICIONA.TXT"_qs);
    for (const QString& file : {report, activity, notice})
        QFile::remove(file);

    // A wrong password typed, then the right one.
    ASSERT_NO_FATAL_FAILURE(startOrFail());
    ASSERT_NO_FATAL_FAILURE(activate());
    ui().EditNome->setText(u"demo"_qs);
    typeKeys(ui().EditSenhaU, WrongPassword);
    QTest::keyClick(ui().EditSenhaU, Qt::Key_Return);
    EXPECT_EQ(messages(), QStringList{u"Senha incorreta. Tente novamente."_qs});
    ui().EditSenhaU->clear();
    typeKeys(ui().EditSenhaU, TypedPassword);
    QTest::keyClick(ui().EditSenhaU, Qt::Key_Return);
    ASSERT_TRUE(ui().PainelLogin->isHidden()) << messages().join(u'|').toStdString();

    // An item removed and the save refused by the server: the error report.
    click(ui().btnPesquisar);
    ui().PesqFormula->setText(u"creme base"_qs);
    click(ui().btnLocalizarForm);
    QTest::keyClick(ui().GradeFormulas, Qt::Key_Return);
    ASSERT_EQ(ui().EditFormula->text(), u"Creme Base"_qs);
    click(ui().btnAlterar);
    p().dialogs().answer(true);
    click(ui().btnExcluirItem);
    p().dialogs().clear();
    click(ui().btnSalvar);
    EXPECT_EQ(messages(), QStringList{u"Falha ao tentar gravar as informações!"_qs});
    ASSERT_TRUE(QFile::exists(report));

    // The activity timer's tick.
    ui().Timer1->start(1);
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(activity) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(QFile::exists(activity));
    ui().Timer1->stop();

    // Closed without saving; then a search-mode run closed, which copies the configuration as the notice.
    p().window().close();
    p().processEvents();
    ASSERT_FALSE(p().window().isVisible());
    ASSERT_NO_FATAL_FAILURE(startOrFail({u"Pesquisa"_qs, u"01"_qs, u"1234"_qs, u"1"_qs, u"DEMO"_qs}));
    p().window().close();
    p().processEvents();
    ASSERT_TRUE(QFile::exists(notice));

    QList<QByteArray> secrets;
    for (const QString& password : {TypedPassword, WrongPassword}) {
        secrets << encodings(password);
        // The stored letters stand for the password as much as the password itself.
        secrets << encodings(data::EncodeCredential(platform::upperAscii(password)));
    }
    secrets << encodings(DatabasePassword);

    // Every file written during the run, anywhere on the scratch drives, but the engine's databases.
    QStringList read;
    QDirIterator files(p().drive().root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        if (info.lastModified() < started || info.suffix().compare(u"BD"_qs, Qt::CaseInsensitive) == 0)
            continue;
        QFile file(info.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << info.filePath().toStdString();
        const QByteArray bytes = file.readAll().toLower();
        read << info.canonicalFilePath();
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(bytes.contains(secret)) << info.filePath().toStdString() << " holds " << secret.toStdString();
    }
    for (const QString& written : {report, activity, notice})
        EXPECT_TRUE(read.contains(QFileInfo(written).canonicalFilePath()))
            << written.toStdString() << " among " << read.join(u'\n').toStdString();
}

} // namespace
