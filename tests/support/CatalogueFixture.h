#pragma once

#include "catalogue/ScreenStates.h"
#include "catalogue/TFormFormulas.h"
#include "support/ModulesFixture.h"

#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <memory>

namespace korvante::test {

// Both databases, fresh data modules and the main window over them (offscreen), with the buttons' homes
// recorded as activation records them.
class CatalogueTest : public ModulesTest
{
protected:
    CatalogueTest()
    {
        for (const auto& home : window->ui.homeButtons())
            session().HomeLeft[QString::fromLatin1(home.name)] = home.button->x();
        window->ui.PainelDeFormulas->show();
    }
    ~CatalogueTest() override { window.reset(); }

    void SetUp() override
    {
        ModulesTest::SetUp();
        dm->setWindow(window.get());
    }

    QWidget& named(const char* name) { return *window->findChild<QWidget*>(QLatin1String(name)); }

    // Whether a control would show once the window is shown.
    bool shown(const char* name) { return named(name).isVisibleTo(window.get()); }

    std::unique_ptr<catalogue::TFormFormulas> window =
        (application(), std::make_unique<catalogue::TFormFormulas>(*dm, *dm2));
    catalogue::ScreenStates states{window->ui, *dm};
};

} // namespace korvante::test
