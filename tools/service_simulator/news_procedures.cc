/*
 * Prepares the news once at registration, with the pictures built in as Base64, and answers each
 * call with that same list; later changes to the data folder have no effect.
 */
#include "news_procedures.h"

#include <memory>

#include "mensalo/wamp/binary_payload.h"
#include "simulator.h"

namespace mensalo::simulator {

void registerNewsProcedures(ServiceSimulator& simulator) {
  const std::string dir = simulator.dataDir();
  Json data = readJson(dir + "/news.json");
  auto news = std::make_shared<Json>(Json::array());
  for (Json item : data.value("news", Json::array())) {
    std::string picture = item.value("picture", "");
    if (!picture.empty()) {
      std::string bytes = readFile(dir + "/news/" + picture);
      std::string base64 = wamp::base64Encode(wamp::Bytes(bytes.begin(), bytes.end()));
      // The ending is compared in lower case only; a picture with another ending is announced as
      // JPEG.
      bool png = picture.size() > 4 && picture.substr(picture.size() - 4) == ".png";
      item["imageBase64"] =
          item.value("pictureForm", "") == "bare"
              ? base64
              : std::string("data:image/") + (png ? "png" : "jpeg") + ";base64," + base64;
    }
    // These two keys merely steer the preparation and are kept out of the answer.
    item.erase("picture");
    item.erase("pictureForm");
    news->push_back(item);
  }
  simulator.router()->registerProcedure(
      ServiceSimulator::topic("get.caller.news"),
      [news](const wamp::LocalRouter::CallContext&,
             std::shared_ptr<wamp::LocalRouter::Reply> reply) { reply->result(*news); });
}

}  // namespace mensalo::simulator
