/*
 * Fills the generic search page with one school's client groups: the typed text and the school id
 * go to the registration service, and a tapped group closes the page as its result.
 */
#include "src/screens/registration/registration_client_group_search_screen.h"

#include "src/provider/service_provider.h"
#include "src/screens/registration/registration_search_card.h"
#include "src/services/registration_service.h"

namespace mensalo {

// The search captures its own copy of the parameter, because the base is built before the member,
// which then takes the parameter by move.
RegistrationClientGroupSearchScreen::RegistrationClientGroupSearchScreen(std::string schoolId)
    : GenericSearchScreen<ClientGroup>(Params{
          .key = "screen_client_group_search",
          .search =
              [schoolId](Gtk::Widget& context, const std::string& text) {
                return ServiceProvider::serviceOf<RegistrationService>(context).getClientGroups(
                    context, text, schoolId);
              },
          .itemBuilder =
              [](const ClientGroup& group) {
                // A name that is set but empty still wins over the description.
                return searchCardText(group.name ? *group.name : group.description.value_or(""));
              },
          .onSelected = [this](const ClientGroup& group) { closeSearchWith(*this, group); },
          .searchOnOpen = true,
      }),
      schoolId(std::move(schoolId)) {}

}  // namespace mensalo
