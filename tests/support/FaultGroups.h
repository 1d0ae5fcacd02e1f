#pragma once

#include "support/ShellFixture.h"
#include "support/StoredRows.h"

#include "controls/Handlers.h"
#include "data/Connections.h"

#include <QFrame>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>
#include <functional>
#include <vector>

namespace korvante::test {

inline const QStringList FaultCentralRows{
    u"insert into FORMULAS (CODIGOFORM, FORMULA, USO, GRUPO, FORMAFARMA) values (7, 'Creme Base', 'Externo', 'MP', "
    "'Creme')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(41, 7, 'C1', 10, 'g', 1, 'Ureia')"_qs,
    u"insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, ORDEM, COMPONENTE) values "
    "(42, 7, 'C2', 5, 'g', 2, 'Glicerina')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, UNID, UNID_VENDA) values ('C1', 'UREIA', 'g', 'g')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, UNID, UNID_VENDA) values ('C2', 'GLICERINA', 'g', 'g')"_qs,
    u"insert into COMPONEN (CODIGO, COMPONENTE, UNID, UNID_VENDA) values ('C3', 'GLUCOSE', 'g', 'g')"_qs,
    u"insert into REL_FORMULAS (CODIGO, LINHARELAT) values (0, 'anterior')"_qs,
};

// The slot the copy writes to already holds an older formula.
inline const QStringList FaultTemporaryRows{
    u"insert into PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA) values ('01', 1234, 2, 'Antiga')"_qs,
    u"insert into COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE) values ('01', 1234, 2, 'Antigo', 1)"_qs,
};

inline const QStringList FaultSlot{u"Pesquisa"_qs, u"01"_qs, u"1234"_qs, u"2"_qs, u"DEMO"_qs};

// Both databases whole: every row of the tables a handler writes.
inline std::vector<QStringList> everything()
{
    std::vector<QStringList> all = catalogueSnapshot();
    for (auto& row : centralRows(u"select * from REL_FORMULAS order by CODIGO"_qs))
        all.push_back(row);
    data::SQLConnection temporary(u"Check"_qs);
    data::SetupConnection(temporary, u"Interfac"_qs);
    for (const char* sql : {"select ESTACAO, NPEDIDO, NFORMULA, NOMEFORMULA from PEDIFORM order by 1, 2, 3",
                            "select ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE from COMPEDID order by 1, 2, 3, 4"}) {
        for (const auto& row : temporary.query(QString::fromLatin1(sql)).rows) {
            QStringList texts{u"temporary"_qs};
            for (const auto& value : row)
                texts << (value.kind() == driver::Value::Kind::Null ? u"null"_qs : value.asText());
            all.push_back(texts);
        }
    }
    temporary.release();
    return all;
}

// Runs gfix on a database file of the installation through the embedded engine the tests load.
inline bool gfix(const QString& file, const QStringList& action)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"gfix"_qs, action + QStringList{u"-user"_qs, u"SYSDBA"_qs, file});
    const bool done = process.waitForFinished(60000) && process.exitCode() == 0;
    if (!done)
        ADD_FAILURE() << "gfix " << action.join(u' ').toStdString() << ": " << process.readAll().toStdString();
    return done;
}

// A file or folder that not even root may write, for the lifetime of the object: the immutable attribute, or,
// where the file system has none, a read-only bind mount over it.
class Unwritable
{
public:
    explicit Unwritable(const QString& path) : path_(path)
    {
        if (run(u"chattr"_qs, {u"+i"_qs, path_})) {
            how_ = How::Attribute;
        } else if (run(u"mount"_qs, {u"--bind"_qs, path_, path_})) {
            if (run(u"mount"_qs, {u"-o"_qs, u"remount,bind,ro"_qs, path_}))
                how_ = How::Mount;
            else
                run(u"umount"_qs, {path_});
        }
    }
    ~Unwritable()
    {
        if (how_ == How::Attribute)
            run(u"chattr"_qs, {u"-i"_qs, path_});
        else if (how_ == How::Mount)
            run(u"umount"_qs, {path_});
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool active() const { return how_ != How::None; }

private:
    enum class How { None, Attribute, Mount };
    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString path_;
    How how_ = How::None;
};

// One step of each handler group over a small catalogue and an order slot, for trying faults at.
class FaultGroupsTest : public ShellTest
{
protected:
    // Fills the installation of the suite (made by the caller).
    static void fill()
    {
        if (!installed_ || !installed_->isValid())
            return;
        for (const char* table : {"COMPFORM", "FORMULAS", "COMPONEN", "REL_FORMULAS"})
            installed_->executeCentral(u"delete from "_qs + QLatin1String(table));
        for (const QString& sql : FaultCentralRows)
            installed_->executeCentral(sql);
        for (const QString& sql : FaultTemporaryRows)
            installed_->executeTemporary(sql);
    }

    controls::FormFormulasControls& ui() { return p().ui(); }
    data::TDM& dm() { return p().dm(); }
    void click(QAbstractButton* button) { p().program().handlers().click(button); }

    QString file(const char* folder)
    {
        return p().drive().native(u"C:\\korvante\\"_qs + QLatin1String(folder) + u"\\KORVANTE.BD"_qs);
    }

    void startLoggedIn()
    {
        ASSERT_NO_FATAL_FAILURE(startOrFail());
        login(u"DEMO"_qs, u"1234"_qs);
        ASSERT_FALSE(ui().PainelDeFormulas->isHidden());
    }

    // The stored formula found by the search and shown, as the user leaves it with Enter in the list.
    void showFormula()
    {
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        click(ui().btnPesquisar);
        ui().PesqFormula->setText(u"Creme"_qs);
        click(ui().btnLocalizarForm);
        QTest::keyClick(ui().GradeFormulas, Qt::Key_Return);
        ASSERT_EQ(ui().EditFormula->text(), u"Creme Base"_qs) << messages().join(u'|').toStdString();
    }

    void alterFormula()
    {
        ASSERT_NO_FATAL_FAILURE(showFormula());
        click(ui().btnAlterar);
        ui().EditFormula->setText(u"Creme Renomeado"_qs);
        dm().Formulas.Edit();
        dm().Formulas.FieldByName(u"FORMULA"_qs).SetAsString(u"Creme Renomeado"_qs);
        dm().Formulas.Post();
    }

    // One step of a handler group: what brings the screen to it, and the click that runs it.
    struct Group
    {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> act;
        const char* database; // the one the step reaches
        QString message;
        bool closes;   // the copy ends the program whatever happened
        int yeses = 0; // questions the user answers Yes before the step goes on
    };

    std::vector<Group> groups()
    {
        const QString central = data::CentralConnectionMessage;
        return {
            {"search",
             [this] {
                 ASSERT_NO_FATAL_FAILURE(startLoggedIn());
                 click(ui().btnPesquisar);
                 ui().PesqFormula->setText(u"Creme"_qs);
             },
             [this] { click(ui().btnLocalizarForm); }, "Dados", central, false},
            {"save", [this] { alterFormula(); }, [this] { click(ui().btnSalvar); }, "Dados", central, false},
            {"delete", [this] { ASSERT_NO_FATAL_FAILURE(showFormula()); }, [this] { click(ui().btnExcluir); }, "Dados",
             central, false, 3},
            {"items",
             [this] {
                 ASSERT_NO_FATAL_FAILURE(alterFormula());
                 click(ui().btnNovoItem);
                 ui().EditPesqItem->setText(u"glu"_qs);
             },
             [this] { click(ui().btnPesquisaItem); }, "Dados", central, false},
            {"copy into an order",
             [this] {
                 ASSERT_NO_FATAL_FAILURE(startOrFail(FaultSlot));
                 dm().SQLDS_Formulas.SetCommandText(u"select * from FORMULAS where CODIGOFORM = 7"_qs);
                 dm().Formulas.Open();
                 ASSERT_TRUE(dm().CompForm.Active());
                 ui().pnlProcura->hide();
             },
             [this] { click(ui().BotUsarForm); }, "Interfac", data::TemporaryConnectionMessage, true},
            {"listing", [this] { ASSERT_NO_FATAL_FAILURE(startLoggedIn()); },
             [this] {
                 QTest::mouseClick(ui().BitBtn1, Qt::LeftButton);
                 p().processEvents();
             },
             "Dados", central, false},
        };
    }

    // Brings the screen to the group's step and answers its questions; returns both databases as they were.
    std::vector<QStringList> prepare(const Group& g)
    {
        g.prepare();
        p().dialogs().clear();
        for (int i = 0; i < g.yeses; ++i)
            p().dialogs().answer(true);
        return everything();
    }

    // Runs every group's step under the fault and checks what the user and the databases are left with.
    // `centralFirst`: the fault takes both databases, and the central one is the first a step tests.
    void tryEachGroup(const std::function<void(const char* database)>& cause,
                      const std::function<void(const char* database)>& cure, bool centralFirst = false)
    {
        for (const Group& g : groups()) {
            SCOPED_TRACE(g.name);
            std::vector<QStringList> before;
            ASSERT_NO_FATAL_FAILURE(before = prepare(g));
            cause(g.database);
            g.act();
            p().processEvents();
            cure(g.database);
            EXPECT_EQ(messages(), QStringList{centralFirst ? data::CentralConnectionMessage : g.message});
            EXPECT_EQ(p().window().isVisible(), !g.closes) << "the program goes on unless the text ends it";
            EXPECT_EQ(everything(), before);
        }
    }
};

} // namespace korvante::test
