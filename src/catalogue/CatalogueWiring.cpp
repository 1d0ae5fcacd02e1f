#include "catalogue/CatalogueWiring.h"

#include "controls/FormFormulasControls.h"
#include "controls/Handlers.h"

#include <QToolButton>

namespace korvante::catalogue {

void wireCatalogue(controls::Handlers& handlers, controls::FormFormulasControls& ui, data::TDM& dm, Catalogue&)
{
    struct NavigatorButton
    {
        QToolButton* button;
        const char* name;
        void (data::ClientDataSet::*action)();
    };
    const NavigatorButton navigatorButtons[] = {
        {ui.nbFirst, "DBNavigator4Click", &data::ClientDataSet::First},
        {ui.nbPrior, "DBNavigator4Click", &data::ClientDataSet::Prior},
        {ui.nbNext, "DBNavigator4Click", &data::ClientDataSet::Next},
        {ui.nbLast, "DBNavigator4Click", &data::ClientDataSet::Last},
        {ui.nbInsert, "DBNavigator4Click", &data::ClientDataSet::Append},
        {ui.nbDelete, "DBNavigator4Click", &data::ClientDataSet::Delete},
        {ui.nbEdit, "DBNavigator4Click", &data::ClientDataSet::Edit},
        {ui.nbPost, "DBNavigator4Click", &data::ClientDataSet::Post},
        {ui.nbCancel, "DBNavigator4Click", &data::ClientDataSet::Cancel},
        {ui.nbRefresh, "DBNavigator4Click", &data::ClientDataSet::Refresh},
    };
    for (const auto& nb : navigatorButtons) {
        handlers.onClick(nb.button, nb.name, [&dm, action = nb.action] {
            if (dm.Formulas.Active())
                (dm.Formulas.*action)();
        });
    }
}

} // namespace korvante::catalogue
