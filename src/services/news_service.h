#pragma once

namespace mensalo {

// The news of the signed-in customer; its work is added with the news screens.
class NewsService {
 public:
  static NewsService& instance();

 protected:
  NewsService() = default;
};

}  // namespace mensalo
