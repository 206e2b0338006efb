#include "src/services/news_service.h"

namespace mensalo {

NewsService& NewsService::instance() {
  static auto* service = new NewsService();
  return *service;
}

}  // namespace mensalo
