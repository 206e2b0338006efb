/*
 * Searches schools through the registration service while the generic search page does the rest:
 * each hit becomes a card with the school's name. The chosen School closes the page, and the
 * wizard's findSchool() reads the result back as exactly that type.
 */
#include "src/screens/registration/registration_school_search_screen.h"

#include <gtkmm/label.h>

#include "mensalo/router/router.h"
#include "src/provider/service_provider.h"
#include "src/screens/registration/registration_search_card.h"
#include "src/services/registration_service.h"

namespace mensalo {

RegistrationSchoolSearchScreen::RegistrationSchoolSearchScreen()
    : GenericSearchScreen<School>(Params{
          .key = "screen_registration_school_search",
          .search =
              [](Gtk::Widget& context, const std::string& text) {
                // The service is looked up from the calling widget at each search.
                return ServiceProvider::serviceOf<RegistrationService>(context).findSchool(context,
                                                                                           text);
              },
          .itemBuilder = [](const School& school) { return searchCardText(school.name); },
          .onSelected = [this](const School& school) { closeSearchWith(*this, school); },
          .searchOnOpen = false,
      }) {}

}  // namespace mensalo
