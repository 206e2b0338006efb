#include "src/services/calendar_service.h"

namespace mensalo {

CalendarService& CalendarService::instance() {
  static auto* service = new CalendarService();
  return *service;
}

}  // namespace mensalo
