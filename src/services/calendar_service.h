#pragma once

namespace mensalo {

// The meal planning and ordering service; its work is added with the calendar screens.
class CalendarService {
 public:
  static CalendarService& instance();

 protected:
  CalendarService() = default;
};

}  // namespace mensalo
